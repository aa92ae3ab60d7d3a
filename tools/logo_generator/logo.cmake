# Builds the logo generator and compiles its output (the logo scene's PNG) into the framework
# library. Included from source/CMakeLists.txt after the moravel target exists.
add_executable(logo_generator ${CMAKE_CURRENT_LIST_DIR}/logo_generator.cpp)
target_link_libraries(logo_generator PRIVATE vantorra_options ZLIB::ZLIB)

set(VANTORRA_LOGO_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/mvi_logo_image.cpp)
add_custom_command(
  OUTPUT ${VANTORRA_LOGO_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND logo_generator ${VANTORRA_LOGO_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/generated/logo.png
  DEPENDS logo_generator
  COMMENT "Drawing the framework logo"
  VERBATIM)
target_sources(moravel PRIVATE ${VANTORRA_LOGO_SOURCE})
