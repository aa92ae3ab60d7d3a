/*
 * Holds live particles in one list per mesh, moves them once per update and draws each list in
 * instanced batches fed from a uniform ring. A particle enters through AddParticle and stays until
 * its own Update returns false; its list node then waits on a free list for the next spawn. The
 * pause flag, the global acceleration and the shared texture sit at file scope, outside the
 * manager object. CreateGraphicsContext has to run before RenderParticles, which otherwise reports
 * an error and draws nothing.
 */
#include "gvn/graphics/gvn_particle_manager.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <string>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;

const char* const kParticleBlockName = "Particle";

bool sParticlesRunning = true;
Vector3 sGlobalAcceleration;

Moravel::Graphics::TextureHandle& ParticleTexture()
{
    static Moravel::Graphics::TextureHandle texture;
    return texture;
}

// Particle records of a frame fill a few kilobytes: the ring takes fresh storage every few hundred frames.
const int32 kParticleRingBytes = 1 << 20;

// position and scale, rotation and scale again, colour: three vec4 of the "Particle" block.
void WriteParticleRecord(float* record, const Particle& particle)
{
    const Moravel::Graphics::Color& color = particle.color;
    // Scale is written twice, at indices 3 and 7, to fill the fourth component of the first two
    // vec4. Twelve floats of 4 bytes make the 48 bytes of kRecordBytes, so the three must change
    // together with the shader block.
    const float values[12] = {particle.position.x, particle.position.y, particle.position.z,
                              particle.scale,      particle.rotation.x, particle.rotation.y,
                              particle.rotation.z, particle.scale,      color.GetRed(),
                              color.GetGreen(),    color.GetBlue(),     color.GetAlpha()};
    std::copy(values, values + 12, record);
}

// Draws the records gathered in the ring's block.
void DrawParticleBatch(InstanceRing& ring, const MeshHandle& mesh, uint32 count)
{
    // Only the filled part is submitted: 3 particles give 144 bytes. The records must be submitted
    // before the draw that reads them.
    ring.Submit(count * ParticleManager::kRecordBytes, 0);
    RenderMeshInstanced(mesh, count);
}

} // namespace

const char* const kParticleTextureFile = "data/textures/smoke_particle.png";

ParticleManager& theParticleManager = *new ParticleManager();

void SetParticlesPaused(bool paused)
{
    sParticlesRunning = !paused;
}

bool AreParticlesRunning()
{
    return sParticlesRunning;
}

const Moravel::Graphics::TextureHandle& GetParticleTexture()
{
    return ParticleTexture();
}

// Building a definition with a graphics context also loads the shared particle image, so reading a
// sheet is what gives GetParticleTexture a valid handle.
ParticleDefinition::ParticleDefinition(const MeshHandle& meshHandle) : mesh(meshHandle)
{
    using Moravel::Graphics::theTextureManager;
    // Textures are made on the GPU: without a graphics context the image waits for a later sheet.
    if (!mvImplementation::Renderer::HasGraphicsContext())
    {
        return;
    }
    const Moravel::Graphics::TextureHandle texture =
        theTextureManager.CreateTextureFromFile(kParticleTextureFile, true);
    Moravel::Graphics::TextureHandle& current = ParticleTexture();
    if (texture.IsValid() && texture == current)
    {
        // One reference is all the particle system needs; the image stays until the program ends.
        theTextureManager.DestroyTexture(texture);
        return;
    }
    current = texture;
}

ParticleGraphicsContext::ParticleGraphicsContext(int32 blockBytes, int32 ringBytes)
    : blockSize(blockBytes), ring(static_cast<uint32>(blockBytes), static_cast<uint32>(ringBytes))
{
}

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager() = default;

void ParticleManager::AddParticle(const Particle& particle)
{
    std::list<Particle>& list = mLiveParticles[particle.mesh.GetMeshHandle().GetIndex()];
    if (mFreeParticles.empty())
    {
        list.push_back(particle);
        return;
    }
    // Splicing relinks a spare node without allocating. The node still carries a dead particle's
    // values until the assignment below overwrites all of them.
    list.splice(list.end(), mFreeParticles, mFreeParticles.begin());
    list.back() = particle;
}

// The iterator stays valid but points into the free list afterwards, so a caller walking the live
// list has to fetch the successor first.
void ParticleManager::ReleaseParticle(std::list<Particle>& list, std::list<Particle>::iterator particle)
{
    // The node is kept for a later spawn; only the mesh hold goes now.
    particle->mesh.Assign(MeshHandle());
    mFreeParticles.splice(mFreeParticles.end(), list, particle);
}

void ParticleManager::UpdateParticles(float deltaTime)
{
    if (!sParticlesRunning)
    {
        return;
    }
    for (auto& entry : mLiveParticles)
    {
        std::list<Particle>& list = entry.second;
        for (auto particle = list.begin(); particle != list.end();)
        {
            // Taken before Update can end the particle: after a release, stepping on from this
            // node would walk the free list instead.
            const auto next = std::next(particle);
            if (!particle->Update(deltaTime))
            {
                ReleaseParticle(list, particle);
            }
            particle = next;
        }
    }
}

// Empties the lists but keeps their map entries, so GetParticles then gives an empty list, not
// null, for a mesh that had particles.
void ParticleManager::ClearParticles()
{
    for (auto& entry : mLiveParticles)
    {
        std::list<Particle>& list = entry.second;
        while (!list.empty())
        {
            ReleaseParticle(list, list.begin());
        }
    }
}

size_t ParticleManager::GetParticleCount() const
{
    size_t count = 0;
    for (const auto& entry : mLiveParticles)
    {
        count += entry.second.size();
    }
    return count;
}

const std::list<Particle>* ParticleManager::GetParticles(const MeshHandle& mesh) const
{
    const auto found = mLiveParticles.find(mesh.GetIndex());
    return (mLiveParticles.end() == found) ? nullptr : &found->second;
}

void ParticleManager::SetGlobalAcceleration(const Vector3& acceleration)
{
    sGlobalAcceleration = acceleration;
}

const Vector3& ParticleManager::GetGlobalAcceleration() const
{
    return sGlobalAcceleration;
}

void ParticleManager::RenderParticles()
{
    if (nullptr == mGraphicsContext)
    {
        ReportError(__FILE__, __LINE__,
                    "CreateGraphicsContext() needs to be called before RenderParticles can happen.");
        return;
    }
    // Without a loaded image the particles still show, in their own colours.
    const Moravel::Graphics::TextureHandle& texture = ParticleTexture();
    Moravel::Graphics::theTextureManager.BindTexture(texture.IsValid() ? texture
                                                                       : Moravel::Graphics::kBlankTexture);

    // 12288 / 48 gives 256 records for one block.
    const uint32 capacity = static_cast<uint32>(mGraphicsContext->blockSize / kRecordBytes);
    const GLuint program = mGraphicsContext->program;
    if (0 != program)
    {
        // OpenGL answers GL_INVALID_INDEX when the program has no active block of that name, and
        // the binding is then left alone. The 0 set below must match the 0 given to the ring's
        // Submit and Unbind.
        const GLuint index = Moravel::Graphics::GLPrograms::GetUniformBlockIndex(program, kParticleBlockName);
        if (GL_INVALID_INDEX != index)
        {
            Moravel::Graphics::GLPrograms::SetUniformBlockBinding(program, index, 0);
        }
    }
    InstanceRing& ring = mGraphicsContext->ring;
    float* records = ring.Records();
    // With depth writes off, a blended particle cannot hide what is drawn behind it later.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);

    for (const auto& entry : mLiveParticles)
    {
        const std::list<Particle>& list = entry.second;
        if (list.empty())
        {
            continue;
        }
        const MeshHandle mesh(entry.first);
        uint32 count = 0;
        for (const Particle& particle : list)
        {
            // Tested before writing, so a batch is drawn only when another particle needs room:
            // 600 particles give draws of 256, 256 and 88, and exactly 256 give a single draw. The
            // same record memory is filled again from its start.
            if (capacity == count)
            {
                DrawParticleBatch(ring, mesh, count);
                count = 0;
            }
            WriteParticleRecord(records + 12 * count, particle);
            ++count;
        }
        DrawParticleBatch(ring, mesh, count);
    }

    ring.Unbind(0);
    glDisable(GL_BLEND);
    // The mask is lasting state and also governs glClear, so leaving it off would stop later depth
    // clears from working.
    glDepthMask(GL_TRUE);
    // Made once: the marker takes a string, and a frame allocates nothing.
    mvImplementation::Renderer::DebugMarker("gvn Particle Render");
}

void ParticleManager::CreateGraphicsContext()
{
    auto context = std::make_unique<ParticleGraphicsContext>(kBlockBytes, kParticleRingBytes);
    context->ring.CreateGraphicsContext();
    // The old context goes only after the new one is complete; an exception while building the new
    // one leaves the old in place.
    DestroyGraphicsContext();
    mGraphicsContext = std::move(context);

    // The shader is pushed only to read its program name, then popped to put the previous one
    // back.
    theShaderManager.PushShader(
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Particle));
    mGraphicsContext->program = theShaderManager.GetBoundProgram();
    theShaderManager.PopShader();
}

void ParticleManager::DestroyGraphicsContext()
{
    // The buffer goes now while the context lives; after a lost context it went with it.
    if (nullptr != mGraphicsContext)
    {
        mGraphicsContext->ring.DestroyGraphicsContext();
    }
    mGraphicsContext.reset();
}

} // namespace Graphics
} // namespace Galvanor
