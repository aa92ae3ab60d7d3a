# One CTest test per GoogleTest suite (a long suite in chunks) rather than per test. Most of a single
# test's cost is its process: sanitizer start-up, the X connection and the software GL driver
# compiling its shaders again. A suite's tests were written together and share that cost in one
# process; each suite still gets processes of its own, so state cannot leak between suites.
#
# Like gtest_discover_tests in its PRE_TEST mode, the suites are listed when CTest runs, and listed
# again only after the test binary was rebuilt.
set(VANTORRA_SUITE_DISCOVERY ${CMAKE_CURRENT_LIST_DIR}/discover_suites.cmake)

# vantorra_add_suite_tests(TARGET WORKING_DIRECTORY dir TIMEOUT seconds CHUNK_SIZE tests
#                          ENVIRONMENT var=value...)
# CHUNK_SIZE is how many tests of a suite share one process at most.
function(vantorra_add_suite_tests target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;TIMEOUT;CHUNK_SIZE" "ENVIRONMENT" ${ARGN})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(suite_target [==[${target}]==])
set(suite_executable [==[$<TARGET_FILE:${target}>]==])
set(suite_working_directory [==[${ARG_WORKING_DIRECTORY}]==])
set(suite_timeout [==[${ARG_TIMEOUT}]==])
set(suite_chunk_size [==[${ARG_CHUNK_SIZE}]==])
set(suite_environment [==[${ARG_ENVIRONMENT}]==])
set(suite_list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
include([==[${VANTORRA_SUITE_DISCOVERY}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
