# The track authoring tool: tiles from mesh recipes, tracks from track recipes. Included from
# source/CMakeLists.txt after the game library exists. "cmake --build <dir> --target tracks" rebuilds
# data/track_segments/ and data/tracks/ from tools/track_builder/.
add_library(track_builder_library STATIC ${CMAKE_CURRENT_LIST_DIR}/track_layout.cpp)
target_include_directories(track_builder_library PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(track_builder_library PUBLIC mesh_builder_library vantorra_game PRIVATE vantorra_options)

add_executable(track_builder ${CMAKE_CURRENT_LIST_DIR}/track_builder_main.cpp)
target_link_libraries(track_builder PRIVATE track_builder_library vantorra_options)

add_custom_target(tracks
  COMMAND track_builder ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Building the track tiles and tracks into data/"
  VERBATIM)
