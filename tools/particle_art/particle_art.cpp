/*
 * Computes the pictures of four particles from noise and distance formulas, packs them into one
 * texture, and builds a small mesh for each picture. WriteParticleArt drives it: each picture is a
 * function from a pixel position to a colour, which DrawCell runs over one cell and
 * DrawParticleTexture copies into its quadrant. The meshes never touch the pixels; they find their
 * picture by texture coordinates alone. So the numeric values of Cell, the copy offsets and the
 * arithmetic in CellRectangle must keep agreeing on which quadrant is which.
 */
#include "particle_art.h"

#include "gvn/core/gvn_mesh_file.h"
#include "picture_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace ParticleArt
{
namespace
{

using Galvanor::Core::MeshData;
using Galvanor::Core::MeshVertex;
using Pictures::Colour;

// Integer hash of a lattice point, to [0, 1].
float Lattice(int x, int y, std::uint32_t seed)
{
    // Unsigned arithmetic wraps, so negative lattice coordinates and large products are well
    // defined and give the same result on every run.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Value noise, smoothly interpolated between lattice points one unit apart.
float ValueNoise(float x, float y, std::uint32_t seed)
{
    // Floor, not a plain cast, because Flame samples negative coordinates: -0.5 gives cell -1 and
    // fraction 0.5, where truncation would give cell 0 and a negative fraction.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float tx = Smooth(x - static_cast<float>(x0));
    const float ty = Smooth(y - static_cast<float>(y0));
    const float top = Lattice(x0, y0, seed) + (Lattice(x0 + 1, y0, seed) - Lattice(x0, y0, seed)) * tx;
    const float bottom =
        Lattice(x0, y0 + 1, seed) + (Lattice(x0 + 1, y0 + 1, seed) - Lattice(x0, y0 + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Four octaves of value noise, to about [0, 1].
float Clouds(float x, float y, std::uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 0.5f;
    float frequency = 1.0f;
    for (int octave = 0; octave < 4; ++octave)
    {
        // A seed of its own for each octave keeps the layers from repeating one lattice at
        // different scales.
        sum +=
            amplitude * ValueNoise(x * frequency, y * frequency, seed + static_cast<std::uint32_t>(octave));
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // The amplitudes add up to 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375, so dividing by that stretches
    // the sum back to the full range.
    return sum / 0.9375f;
}

// The edges must differ, since their difference is the divisor. Values outside them clamp to
// exactly 0 or 1.
float SmoothStep(float edge0, float edge1, float value)
{
    const float t = std::clamp((value - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return Smooth(t);
}

// Coordinates of a cell pixel centre: -1 to 1 across the cell, y growing downwards.
struct CellPoint
{
    float x;
    float y;
    float distance;
};

// With 128-pixel cells, x = 96 gives (96 - 64) / 64 = 0.5. The distance passes 1 towards the
// corners, up to about 1.41.
CellPoint ToCell(float x, float y)
{
    const float half = kCellSize * 0.5f;
    const float cx = (x - half) / half;
    const float cy = (y - half) / half;
    return {cx, cy, std::sqrt(cx * cx + cy * cy)};
}

// A lumpy ball of smoke: dense in the middle, ragged and thin at the rim, lit a little from above.
Colour SmokePuff(float x, float y)
{
    const CellPoint p = ToCell(x, y);
    const float lumps = Clouds(p.x * 2.5f + 7.0f, p.y * 2.5f + 3.0f, 11u);
    // The noise shifts the distance by up to 0.15 either way, so the puff ends at 0.77 where lumps
    // is 1 but would reach 1.07 where it is 0; the fade in DrawCell cuts off what passes the
    // cell's edge.
    const float body = 1.0f - SmoothStep(0.25f, 0.92f, p.distance + 0.3f * (lumps - 0.5f));
    const float shade = std::clamp(0.86f - 0.12f * p.y + 0.18f * (lumps - 0.5f), 0.0f, 1.0f);
    return {shade, shade, shade, std::pow(body, 1.3f) * 0.92f};
}

// A hot point with four long and four short rays and a faint halo.
Colour Spark(float x, float y)
{
    const CellPoint p = ToCell(x, y);
    const float core = std::exp(-(p.distance * p.distance) / 0.012f);
    const float halo = 0.35f * std::exp(-(p.distance * p.distance) / 0.12f);
    const float fade = std::max(0.0f, 1.0f - p.distance);
    // Each term is a thin line along one axis, falling to 1/e at about 0.028 from it, or 1.8
    // pixels.
    const float straight = std::exp(-(p.x * p.x) / 0.0008f) + std::exp(-(p.y * p.y) / 0.0008f);
    // The same point turned by 45 degrees; 0.7071 keeps lengths unchanged, so the diagonal widths
    // compare directly with the straight ones.
    const float dx = (p.x + p.y) * 0.7071f;
    const float dy = (p.x - p.y) * 0.7071f;
    const float diagonal = 0.5f * (std::exp(-(dx * dx) / 0.0006f) + std::exp(-(dy * dy) / 0.0006f));
    // The extra power of fade is what shortens the diagonal rays: at distance 0.5 a straight ray
    // has 0.9 * 0.25 = 0.225 and a diagonal one 0.9 * 0.5 * 0.125 = 0.056.
    const float rays = (straight * fade * fade + diagonal * fade * fade * fade) * 0.9f;
    const float alpha = std::clamp(core + halo + rays, 0.0f, 1.0f);
    const float warmth = std::clamp(1.0f - core, 0.0f, 1.0f);
    return {1.0f, 1.0f - 0.1f * warmth, 1.0f - 0.3f * warmth, alpha};
}

// A round drop of water: clear body with a darker rim and a bright highlight up and to the left.
Colour Droplet(float x, float y)
{
    const CellPoint p = ToCell(x, y);
    const float radius = 0.62f;
    const float inside = 1.0f - SmoothStep(radius - 0.06f, radius + 0.02f, p.distance);
    const float rim = SmoothStep(radius * 0.55f, radius, p.distance);
    const float hx = p.x + 0.22f;
    const float hy = p.y + 0.24f;
    const float highlight = std::exp(-(hx * hx + hy * hy) / 0.012f);
    // Multiplying by 1 - inside confines the glow to the outside of the drop, so it does not
    // thicken the clear body.
    const float glow = 0.2f * std::exp(-(p.distance * p.distance) / 0.1f) * (1.0f - inside);
    const float body = 0.55f + 0.35f * rim;
    const float alpha = std::clamp(inside * body + highlight * inside + glow, 0.0f, 1.0f);
    const float tone = std::clamp(0.82f + 0.18f * highlight - 0.1f * rim, 0.0f, 1.0f);
    return {tone * 0.9f, tone * 0.96f, tone, alpha};
}

// A licking flame: a white-hot core fraying into warm tongues.
Colour Flame(float x, float y)
{
    const CellPoint p = ToCell(x, y);
    // Adding the distance to the noise's y coordinate bends the pattern around the centre.
    const float turbulence = Clouds(p.x * 3.0f + 21.0f, p.y * 3.0f - 5.0f + p.distance, 29u);
    const float shape = p.distance + 0.45f * (turbulence - 0.5f);
    const float body = 1.0f - SmoothStep(0.15f, 0.9f, shape);
    const float heat = 1.0f - SmoothStep(0.0f, 0.6f, shape);
    // Heat is squared for blue only, so blue drops faster than green as the flame cools: from
    // white at heat 1 to (1, 0.78, 0.55) at heat 0.
    return {1.0f, 0.78f + 0.22f * heat, 0.55f + 0.45f * heat * heat, std::clamp(body * 1.1f, 0.0f, 1.0f)};
}

Pictures::Canvas DrawCell(Colour (*picture)(float, float))
{
    Pictures::Canvas cell(kCellSize, kCellSize);
    // Fully transparent at the cell's edge, so mipmaps and filtering never bleed into a neighbour.
    cell.FillAll(
        [picture](float x, float y)
        {
            Colour colour = picture(x, y);
            const CellPoint p = ToCell(x, y);
            // The larger of the two offsets measures distance to the square border, not to a
            // circle. Alpha starts falling 57.6 pixels from the centre and is 0 from 62.7, inside
            // the cell's 64.
            colour.alpha *= 1.0f - SmoothStep(0.9f, 0.98f, std::max(std::fabs(p.x), std::fabs(p.y)));
            return colour;
        });
    return cell;
}

// The cell's texture rectangle, a texel inside its edges; v grows downwards (rows are stored top first).
void CellRectangle(Cell cell, float& u0, float& v0, float& u1, float& v1)
{
    // The remainder picks the column and the quotient the row. Spark is 1, so column 1, row 0: u
    // runs from 0.5 + 2/256 = 0.5078 to 0.9922.
    const int index = static_cast<int>(cell);
    const float inset = 2.0f / kTextureSize;
    u0 = 0.5f * static_cast<float>(index % 2) + inset;
    v0 = 0.5f * static_cast<float>(index / 2) + inset;
    u1 = u0 + 0.5f - 2.0f * inset;
    v1 = v0 + 0.5f - 2.0f * inset;
}

// One unit square through the origin, spanned by axes a and b, seen from both sides.
void AddCrossedSquare(const float a[3], const float b[3], Cell cell, std::vector<MeshVertex>& vertices,
                      std::vector<Galvanor::Core::uint32>& indices)
{
    float u0, v0, u1, v1;
    CellRectangle(cell, u0, v0, u1, v1);
    // The cross product has unit length only if a and b are perpendicular unit vectors, and
    // nothing here normalises it.
    const float normal[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (const float side : {1.0f, -1.0f})
    {
        // Taken before the corners are added, so the indices stay right when several squares share
        // the vectors. Each side needs its own four vertices because the normals differ.
        const Galvanor::Core::uint32 first = static_cast<Galvanor::Core::uint32>(vertices.size());
        for (const auto& corner : corners)
        {
            MeshVertex vertex{};
            vertex.x = a[0] * corner[0] + b[0] * corner[1];
            vertex.y = a[1] * corner[0] + b[1] * corner[1];
            vertex.z = a[2] * corner[0] + b[2] * corner[1];
            vertex.nx = normal[0] * side;
            vertex.ny = normal[1] * side;
            vertex.nz = normal[2] * side;
            vertex.color = 0xFFFFFFFFu;
            vertex.u = (corner[0] < 0.0f) ? u0 : u1;
            // The low end of b takes the larger v, the picture's bottom row, so the picture stands
            // upright along b.
            vertex.v = (corner[1] < 0.0f) ? v1 : v0;
            vertices.push_back(vertex);
        }
        if (side > 0.0f)
        {
            // Counter-clockwise seen from the tip of the normal; the other side reverses the order
            // so that its winding matches its flipped normal.
            indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 1, first + 3});
        }
        else
        {
            indices.insert(indices.end(), {first, first + 2, first + 1, first + 2, first + 3, first + 1});
        }
    }
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const char* const kTextureFile = "textures/smoke_particle.png";

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. An entry in another folder also needs that folder created in WriteParticleArt.
const std::vector<ParticleMeshFile>& ParticleMeshFiles()
{
    static const std::vector<ParticleMeshFile> files = {
        {"meshes/particles/smoke_puff.msh", Cell::SmokePuff},
        {"meshes/particles/spark.msh", Cell::Spark},
        {"meshes/particles/droplet.msh", Cell::Droplet},
        {"meshes/particles/flame.msh", Cell::Flame},
    };
    return files;
}

Pictures::Canvas DrawParticleTexture()
{
    Pictures::Canvas texture(kTextureSize, kTextureSize);
    // The offsets are column and row times kCellSize, the same layout CellRectangle derives from
    // the enum value.
    texture.Copy(DrawCell(&SmokePuff), 0, 0);
    texture.Copy(DrawCell(&Spark), kCellSize, 0);
    texture.Copy(DrawCell(&Droplet), 0, kCellSize);
    texture.Copy(DrawCell(&Flame), kCellSize, kCellSize);
    return texture;
}

std::unique_ptr<MeshData> BuildParticleMesh(Cell cell)
{
    std::vector<MeshVertex> vertices;
    std::vector<Galvanor::Core::uint32> indices;
    const float x[3] = {1, 0, 0};
    const float y[3] = {0, 1, 0};
    const float z[3] = {0, 0, 1};
    // Taking the axes in cyclic order makes the normals +z, +x and +y. The three squares give 24
    // vertices and 36 indices.
    AddCrossedSquare(x, y, cell, vertices, indices);
    AddCrossedSquare(y, z, cell, vertices, indices);
    AddCrossedSquare(z, x, cell, vertices, indices);
    using namespace Galvanor::Core;
    return MeshData::CreateFromVertexData(vertices, indices,
                                          MeshPositions | MeshNormals | MeshTextureUVs | MeshColors, nullptr);
}

// Stops at the first failure and leaves the files already written in place.
bool WriteParticleArt(const std::string& dataFolder, std::string& error)
{
    // Passing an error code keeps create_directories from throwing; its outcome is not examined,
    // and only the file writes below decide the result.
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder + "/meshes/particles", ignored);
    std::filesystem::create_directories(dataFolder + "/textures", ignored);
    if (!Pictures::WritePng(DrawParticleTexture(), dataFolder + "/" + kTextureFile, error))
    {
        return false;
    }
    for (const ParticleMeshFile& file : ParticleMeshFiles())
    {
        const std::string path = dataFolder + "/" + file.file;
        const std::unique_ptr<MeshData> mesh = BuildParticleMesh(file.cell);
        // The null test comes first, so a mesh that could not be built is reported like a failed
        // write and never dereferenced.
        if (nullptr == mesh || !Galvanor::Core::SaveMeshFile(*mesh, path, Galvanor::Core::kBinaryMeshFormat))
        {
            error = "could not write " + path;
            return false;
        }
    }
    return true;
}

} // namespace ParticleArt
