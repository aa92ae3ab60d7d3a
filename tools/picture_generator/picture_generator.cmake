# The picture generator: the drawing library (also linked by its tests), the program that writes
# the game's pictures and sprite sheets, the "pictures" target that regenerates the committed files
# in the source tree, and the contact sheet that shows every sprite in a window. Included from
# source/CMakeLists.txt after the framework library exists.
file(GLOB picture_library_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/picture_*.cpp)
list(REMOVE_ITEM picture_library_sources ${CMAKE_CURRENT_LIST_DIR}/picture_generator_main.cpp)
add_library(picture_generator_library STATIC ${picture_library_sources})
target_include_directories(picture_generator_library PUBLIC ${CMAKE_CURRENT_LIST_DIR})
vantorra_unity_build(picture_generator_library)
target_link_libraries(picture_generator_library PUBLIC moravel PRIVATE vantorra_options)

add_executable(picture_generator ${CMAKE_CURRENT_LIST_DIR}/picture_generator_main.cpp)
target_link_libraries(picture_generator PRIVATE picture_generator_library vantorra_options)

add_custom_target(pictures
  COMMAND picture_generator ${PROJECT_SOURCE_DIR}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Drawing the game's pictures into data/"
  VERBATIM)

add_executable(contact_sheet ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.cpp)
target_link_libraries(contact_sheet PRIVATE moravel PkgConfig::STB vantorra_options)
