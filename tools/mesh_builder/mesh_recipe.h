#pragma once

// Mesh recipes: a JSON document naming the parts of one mesh, each a primitive with its measures, a
// colour and a placement. For example:
//
//   { "parts": [
//       { "shape": "box", "size": [1.8, 0.4, 4.0], "color": "0xFFC02020", "position": [0, 0.5, 0] },
//       { "shape": "cylinder", "radius": 0.35, "height": 0.3, "segments": 16, "color": "Black",
//         "position": [0.95, 0.35, 1.3], "rotation": [0, 0, 90] },
//       { "shape": "extrusion", "profile": [[-0.7, 0], [0.7, 0], [0.5, 0.4], [-0.4, 0.4]], "depth": 1.6 } ] }
//
// Shapes and their measures: "box" and "wedge" take "size" [x, y, z]; "cylinder" and "cone" take
// "radius", "height" and "segments" (default 16), and a cylinder may narrow or widen to "top_radius";
// "tube" (a hollow cylinder) takes "radius", "inner_radius", "height" and "segments"; "plane" (a flat
// grid facing up, its texture repeated once per cell) takes "size_x", "size_z", "cells_x" and "cells_z"
// (default 1); "sphere" takes
// "radius", "rings" (default 8) and "segments" (default 16); "extrusion" takes "profile" (corners
// [x, y] of a simple polygon in the XY plane) and "depth" along Z; "recipe" takes "file", another
// recipe named relative to this one's folder, whose whole mesh (with its own colours) becomes the
// part. Every part may give "color" ("0xAARRGGBB" or a colour name; opaque white by default; not for
// "recipe"), "position" [x, y, z], "rotation" [x, y, z] in degrees (applied about X, then Y, then Z)
// and "scale" [x, y, z], applied in the order scale, rotation, position. A scale with an odd number of
// negative values mirrors the part; its triangles still face out.
//
// A folder of recipes mirrors the game's data folder: "meshes/racecar/wheel.json" below it builds
// "data/meshes/racecar/wheel.msh". Recipes in folders named "parts" are only included by others.
//
// "road" builds a piece of track tile from the origin toward -z: "length" (straight) or "radius" and
// "angle" (degrees, positive turns left), "width" and "width_end", "rise" with "ease" (both, in, out,
// linear), "bank" (degrees mid-way, positive raises the right edge), "thickness", "kerb_width",
// "kerb_length", "wall_height", "wall_width", "segments" and the colours "color", "kerb_color",
// "kerb_color2", "line_color", "side_color" and "wall_color" (mesh_road.h).

#include "mesh_primitives.h"
#include "moravel/core/mv_dynamic_structure.h"

namespace MeshBuilder
{

// The whole mesh of a recipe, or null with the reason in error (naming the part that is wrong).
std::unique_ptr<MeshData> BuildMeshFromRecipe(const Moravel::Core::DynamicStructure& recipe,
                                              std::string& error);

// The same, with included recipes found relative to recipeFolder.
std::unique_ptr<MeshData> BuildMeshFromRecipe(const Moravel::Core::DynamicStructure& recipe,
                                              const std::string& recipeFolder, std::string& error);

// The mesh files a folder of recipes builds ("data/..." paths, sorted), one per recipe outside the
// "parts" folders.
std::vector<std::string> ListRecipeOutputs(const std::string& recipesFolder);

// Builds every recipe of the folder into outputRoot/data/...; written receives the "data/..." paths in
// order. False with the reason in error at the first recipe that fails.
bool BuildAllMeshes(const std::string& recipesFolder, const std::string& outputRoot,
                    std::vector<std::string>& written, std::string& error);

// Reads the recipe file (includes relative to its folder), builds it and saves the mesh in the binary form (or the text form); false with
// the reason in error when any step fails, leaving any old output file as it was.
bool BuildMeshFile(const std::string& recipePath, const std::string& outputPath, bool textForm,
                   std::string& error);

} // namespace MeshBuilder
