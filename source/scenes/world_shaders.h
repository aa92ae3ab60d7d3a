#pragma once

// The game-wide programs that draw the 3D world: high detail and low detail (handed to the engine scenes for
// the track, its objects and the car), sky, and the water effect (taken by the water plane). Created once at
// start-up after the window exists and before the scenes, released at shut-down after the scenes. The
// sources are data files under "data/shaders/". Main thread only, with the graphics context current.

#include "gvn/graphics/gvn_shader_manager.h"

namespace Vantorra
{

// The invalid handle before CreateWorldShaders and after DestroyWorldShaders.
extern Galvanor::Graphics::ShaderHandle theHighDetailShader;
extern Galvanor::Graphics::ShaderHandle theLowDetailShader;
extern Galvanor::Graphics::ShaderHandle theSkyShader;
extern Galvanor::Graphics::ShaderHandle theWaterEffectShader;

// Builds the four programs (the shader manager shares a program built from the same files and counts one more
// reference) and sets their constant uniforms. A program that does not build is reported by the shader
// manager and its handle stays invalid.
void CreateWorldShaders();
// Drops one reference of each program and makes the four handles invalid.
void DestroyWorldShaders();

} // namespace Vantorra
