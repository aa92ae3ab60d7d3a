#include "gvn/graphics/gvn_instance_ring.h"
#include "support/graphics_context_scope.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::InstanceRing;

const unsigned kBlockBytes = 1024;
const unsigned kRingBytes = 4096;
const unsigned kBindingPoint = 3;

GLint BufferSize(unsigned buffer)
{
    GLint size = -1;
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return size;
}

// Writes a block whose first float is the given value and returns the offset it was bound at.
GLint SubmitBlock(InstanceRing& ring, float value)
{
    ring.Records()[0] = value;
    ring.Submit(sizeof(float), kBindingPoint);
    GLint offset = -1;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_START, kBindingPoint, &offset);
    ring.Unbind(kBindingPoint);
    return offset;
}

float FloatAt(unsigned buffer, GLint offset)
{
    float value = 0.0f;
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glGetBufferSubData(GL_UNIFORM_BUFFER, offset, sizeof(value), &value);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return value;
}

// A new context gives the ring a buffer without storage; the first draw takes it, and every context after a
// lost one starts that way again (a buffer left without storage would take the records nowhere).
TEST(InstanceRingTest, TheStorageIsTakenAtTheFirstDrawOfEachContext)
{
    VantorraTest::GraphicsContextScope scope;
    InstanceRing ring(kBlockBytes, kRingBytes);
    for (int context = 0; context < 2; ++context)
    {
        ring.CreateGraphicsContext();
        ASSERT_TRUE(ring.HasBuffer());
        EXPECT_FALSE(ring.HasStorage());
        EXPECT_EQ(0, BufferSize(ring.GetBuffer()));

        const GLint offset = SubmitBlock(ring, 7.0f + static_cast<float>(context));
        EXPECT_TRUE(ring.HasStorage());
        EXPECT_EQ(static_cast<GLint>(kRingBytes), BufferSize(ring.GetBuffer()));
        EXPECT_EQ(0, offset);
        EXPECT_FLOAT_EQ(7.0f + static_cast<float>(context), FloatAt(ring.GetBuffer(), offset));
        EXPECT_EQ(0ul, ring.GetOrphanCount()) << "taking the first storage is no orphaning";
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        ring.DestroyGraphicsContext();
        EXPECT_FALSE(ring.HasStorage());
    }
}

// Blocks follow each other at the alignment until the next would not fit; then fresh storage is taken and
// the ring starts again at 0.
TEST(InstanceRingTest, AFullRingTakesFreshStorageAndStartsAgain)
{
    VantorraTest::GraphicsContextScope scope;
    InstanceRing ring(kBlockBytes, kRingBytes);
    ring.CreateGraphicsContext();
    GLint alignment = 1;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const unsigned perRing = (kRingBytes - kBlockBytes) / static_cast<unsigned>(alignment) + 1;
    for (unsigned block = 0; block <= perRing; ++block)
    {
        const GLint offset = SubmitBlock(ring, static_cast<float>(block));
        const unsigned expected = block < perRing ? block * static_cast<unsigned>(alignment) : 0;
        EXPECT_EQ(static_cast<GLint>(expected), offset) << "block " << block;
        EXPECT_FLOAT_EQ(static_cast<float>(block), FloatAt(ring.GetBuffer(), offset));
        EXPECT_EQ(block < perRing ? 0ul : 1ul, ring.GetOrphanCount()) << "block " << block;
    }
    EXPECT_EQ(static_cast<GLint>(kRingBytes), BufferSize(ring.GetBuffer()));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    ring.DestroyGraphicsContext();
}

} // namespace
