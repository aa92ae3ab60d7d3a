#pragma once

// Draws Dear ImGui's draw lists with OpenGL, with the font atlas kept by the texture manager.
// On a 3.2 context the lists go through a small shader program of ours (fixed-function calls
// do nothing there); on a legacy context through the fixed-function pipeline. All the
// GL state it changes is put back afterwards, so the 2D renderer's state is unchanged. Main
// thread only, with the GL context current.

#include "moravel/graphics/mv_texture_manager.h"

#include <imgui.h>

namespace mvImplementation
{
namespace ImGuiRenderer
{

// Draw commands whose texture id is not null are reported and drawn with the font texture.
void RenderDrawData(ImDrawData& drawData, const Moravel::Graphics::TextureHandle& fontTexture);

// Deletes the shader program, its vertex array and its two buffers while their context still
// exists; they are made again on the next render. Call before the GL context goes away.
void DestroyGraphicsObjects();

// Whether a program of ours is held, for tests of the clean-up.
bool HasShaderProgram();

} // namespace ImGuiRenderer
} // namespace mvImplementation
