// Steady particle frames allocate nothing: emitters spawn into nodes that dead particles left behind, and
// the update and the instanced drawing work in place. This binary replaces the global operator new to
// count what the main thread allocates while it is told to.

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "support/internal_shader_drawing.h"
#include "support/particle_fixtures.h"

#include <GL/glew.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace
{

thread_local bool tCounting = false;
size_t sAllocations = 0;

void* CountedMalloc(size_t size)
{
    if (tCounting)
    {
        ++sAllocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* CountedNew(size_t size)
{
    void* memory = CountedMalloc(size);
    if (nullptr == memory)
    {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

void* operator new(size_t size)
{
    return CountedNew(size);
}
void* operator new[](size_t size)
{
    return CountedNew(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return CountedMalloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return CountedMalloc(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}

namespace
{

using Galvanor::Graphics::ApplyTransformUniforms;
using Galvanor::Graphics::ParticleEmitter;
using Galvanor::Graphics::SetViewToProjection;
using Galvanor::Graphics::SetWorldToView;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theParticleManager;
using Galvanor::Graphics::theShaderManager;

class ParticleAllocationTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        theParticleManager.CreateGraphicsContext();
    }
    void TearDown() override
    {
        theParticleManager.ClearParticles();
        theParticleManager.DestroyGraphicsContext();
        InternalShaderTest::TearDown();
    }

    // One frame as the 3D scene makes it: particles moved, the owner's emitter updated, particles drawn.
    void Frame(ParticleEmitter& emitter)
    {
        const float frame = 1.0f / 60.0f;
        theParticleManager.UpdateParticles(frame);
        emitter.Update(frame);
        const ShaderHandle& shader =
            gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Particle);
        theShaderManager.PushShader(shader);
        SetViewToProjection(VantorraTest::NarrowPerspective());
        SetWorldToView(Moravel::Math::Matrix4::Identity());
        ApplyTransformUniforms(Moravel::Math::Matrix4::Identity());
        theParticleManager.RenderParticles();
        theShaderManager.PopShader();
    }

    VantorraTest::ParticleSheetFiles mFiles;
};

TEST_F(ParticleAllocationTest, SteadyFramesOfSpawningMovingAndDrawingAllocateNothing)
{
    const std::string sheet =
        mFiles.WriteSimple("steady.json",
                           "\"life_time\": 500, \"scale\": 0.05, \"speed\": 1, \"launch_spread\": 1, "
                           "\"fade_in\": 100, \"fade_out\": 200",
                           "\"life_time\": 60000, \"spawn_rate\": 20, \"spawn_count\": 5");
    ASSERT_TRUE(theParticleManager.LoadParticleSheet("steady", sheet));
    ParticleEmitter emitter("steady", "e");
    emitter.transform.m[14] = -5.0f;
    emitter.StartEmitter();
    // Long enough for the numbers of live and dead particles to settle into their repeating pattern.
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame(emitter);
    }
    const size_t live = theParticleManager.GetParticleCount();
    EXPECT_GT(live, 100u);

    sAllocations = 0;
    tCounting = true;
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame(emitter);
    }
    tCounting = false;
    EXPECT_EQ(0u, sAllocations);
    EXPECT_NEAR(static_cast<double>(live), static_cast<double>(theParticleManager.GetParticleCount()), 10.0);
}

} // namespace
