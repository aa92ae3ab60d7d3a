# Builds the chime generator and compiles its output (the embedded start-up jingle,
# a WAV image) into the framework library. Included from source/CMakeLists.txt
# after the moravel target exists.
add_executable(jingle_generator ${CMAKE_CURRENT_LIST_DIR}/jingle_generator.cpp)
target_link_libraries(jingle_generator PRIVATE vantorra_options)

set(VANTORRA_JINGLE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/mvi_jingle_image.cpp)
add_custom_command(
  OUTPUT ${VANTORRA_JINGLE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND jingle_generator ${VANTORRA_JINGLE_SOURCE}
  DEPENDS jingle_generator
  COMMENT "Synthesising the start-up jingle"
  VERBATIM)
target_sources(moravel PRIVATE ${VANTORRA_JINGLE_SOURCE})
