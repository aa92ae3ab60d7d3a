#pragma once

// The particle system's art: one 256 x 256 texture of four 128 x 128 cells (a soft smoke puff, a spark,
// a water droplet and a flame), which every particle is drawn with, and one small mesh per cell (three
// crossed double-sided squares whose texture coordinates pick the cell), so a particle looks round from
// any side whatever rotation it spawns with. Pictures are white or pale: the particle sheet tints them.
// Everything is computed from fixed formulas and a fixed-seed noise, so the output never changes.

#include "gvn/core/gvn_mesh_data.h"
#include "picture_canvas.h"

#include <memory>
#include <string>
#include <vector>

namespace ParticleArt
{

constexpr int kTextureSize = 256;
constexpr int kCellSize = 128;

enum class Cell
{
    SmokePuff = 0, // top left
    Spark,         // top right
    Droplet,       // bottom left
    Flame,         // bottom right
};

struct ParticleMeshFile
{
    const char* file; // below the data folder
    Cell cell;
};

// The meshes in the order they are written.
const std::vector<ParticleMeshFile>& ParticleMeshFiles();

// The path of the texture below the data folder.
extern const char* const kTextureFile;

Pictures::Canvas DrawParticleTexture();
std::unique_ptr<Galvanor::Core::MeshData> BuildParticleMesh(Cell cell);

// Writes the texture and every mesh below the data folder; false with the reason in error.
bool WriteParticleArt(const std::string& dataFolder, std::string& error);

} // namespace ParticleArt
