#pragma once

// 256 matrices kept in memory and mirrored into one GL uniform buffer, for shaders that read many matrices
// from a std140 block (one array of 256 mat4). Code clears it, appends matrices and binds it to a block of
// a shader right before drawing, which uploads what was appended. Every buffer uses uniform-buffer binding
// point 0. The GL buffer goes with the graphics context: deleted when the context is destroyed, made again
// when it is created, and released with the object. Main thread only.

#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_types.h"
#include "moravel/math/mv_matrix.h"

#include <string>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::uint64;

class UniformBuffer
{
public:
    static constexpr uint64 kCapacity = 256;
    static constexpr uint64 kEntrySize = 64;

    UniformBuffer();
    ~UniformBuffer();
    UniformBuffer(const UniformBuffer&) = delete;
    UniformBuffer& operator=(const UniformBuffer&) = delete;

    // Forgets the appended entries; their bytes stay.
    void Clear();
    // True while there is room for another entry; the call that fills the last one returns false.
    bool AddMatrix(const Moravel::Math::Matrix4& matrix);
    // Connects the shader's block to binding point 0, binds the buffer there and uploads the appended
    // entries.
    void Bind(const ShaderHandle& shader, const std::string& blockName);
    void Unbind();

    uint64 GetCount() const { return mCount; }
    unsigned GetBufferObject() const { return mBuffer; }

    // Every live buffer gets a new GL buffer, or loses its old one.
    static void CreateGraphicsContext();
    static void DestroyGraphicsContext();

private:
    void CreateBuffer();
    void DeleteBuffer();

    unsigned mBuffer;
    std::vector<Moravel::Math::Matrix4> mData;
    uint64 mCount;
};

} // namespace Graphics
} // namespace Galvanor
