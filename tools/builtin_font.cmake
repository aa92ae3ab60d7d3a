# Included from source/CMakeLists.txt once the moravel target exists: the built-in font is
# compiled into the framework from the repository's copy of the file.
set(builtin_font ${PROJECT_SOURCE_DIR}/source/moravel/graphics/fonts/candal.ttf)
set(builtin_font_source ${CMAKE_CURRENT_BINARY_DIR}/generated/mv_builtin_font_data.cpp)
add_custom_command(OUTPUT ${builtin_font_source}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${builtin_font} -DOUTPUT=${builtin_font_source}
          -DNAMESPACE=mvImplementation -DSYMBOL=kBuiltInFont -P ${PROJECT_SOURCE_DIR}/tools/embed_file.cmake
  DEPENDS ${builtin_font} ${PROJECT_SOURCE_DIR}/tools/embed_file.cmake
  COMMENT "Embedding the built-in font")
target_sources(moravel PRIVATE ${builtin_font_source})
