# The sound generator: a library that synthesises every sound of the game (also linked by its tests)
# and the command-line program that writes them, with the audio event table, into a folder. The files
# in data/audio are its output, committed; a test checks that the generator still reproduces them.
file(GLOB sound_generator_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sound_*.cpp)
list(REMOVE_ITEM sound_generator_sources ${CMAKE_CURRENT_LIST_DIR}/sound_generator_main.cpp)
add_library(sound_generator_library STATIC ${sound_generator_sources})
target_include_directories(sound_generator_library PUBLIC ${CMAKE_CURRENT_LIST_DIR})
vantorra_unity_build(sound_generator_library)
target_link_libraries(sound_generator_library PUBLIC nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE vantorra_options)
# The same samples on every machine: no fused multiply-adds, whatever the target.
target_compile_options(sound_generator_library PRIVATE -ffp-contract=off)

add_executable(sound_generator ${CMAKE_CURRENT_LIST_DIR}/sound_generator_main.cpp)
target_link_libraries(sound_generator PRIVATE sound_generator_library vantorra_options)

