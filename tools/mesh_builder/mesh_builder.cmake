# The mesh authoring tool: a library of primitives and recipes (also linked by its tests) and the
# command-line program that turns a recipe into a mesh file. Included from source/CMakeLists.txt
# after the engine library exists.
add_library(mesh_builder_library STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mesh_primitives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_recipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_road.cpp)
target_include_directories(mesh_builder_library PUBLIC ${CMAKE_CURRENT_LIST_DIR})
vantorra_unity_build(mesh_builder_library)
target_link_libraries(mesh_builder_library PUBLIC galvanor PRIVATE vantorra_options)

add_executable(mesh_builder ${CMAKE_CURRENT_LIST_DIR}/mesh_builder_main.cpp)
target_link_libraries(mesh_builder PRIVATE mesh_builder_library vantorra_options)

# Rebuilds every committed mesh of data/ from the recipes in tools/mesh_builder/recipes.
add_custom_target(meshes
  COMMAND mesh_builder --all ${CMAKE_CURRENT_LIST_DIR}/recipes ${PROJECT_SOURCE_DIR}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Building the game's meshes into data/"
  VERBATIM)
