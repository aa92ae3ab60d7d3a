# The particle texture and meshes: a library (also linked by its tests), the program that writes them and
# the "particle_art" target that regenerates the committed files under data/. Included from
# source/CMakeLists.txt after the engine library and the picture generator's drawing library exist.
add_library(particle_art_library STATIC ${CMAKE_CURRENT_LIST_DIR}/particle_art.cpp)
target_include_directories(particle_art_library PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(particle_art_library PUBLIC galvanor picture_generator_library PRIVATE vantorra_options)

add_executable(particle_art_generator ${CMAKE_CURRENT_LIST_DIR}/particle_art_main.cpp)
target_link_libraries(particle_art_generator PRIVATE particle_art_library vantorra_options)

add_custom_target(particle_art
  COMMAND particle_art_generator ${PROJECT_SOURCE_DIR}/data
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Drawing the particle texture and meshes into data/"
  VERBATIM)
