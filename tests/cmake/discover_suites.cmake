# Run by CTest (through the include file of vantorra_add_suite_tests): lists the suites of one test
# binary into suite_list_file, when the binary is newer than the list, and adds one test for every
# suite (or every chunk of a long suite).

# Tests of one suite share a process in chunks of at most suite_chunk_size, so that a suite of slow
# tests still spreads over the cores and no entry comes near the time limit on a busy machine.

# Adds the test for the tests gathered in chunk (a GoogleTest filter) to text, in the caller's scope.
macro(flush_chunk)
  if(chunk)
    math(EXPR chunk_number "${chunk_number} + 1")
    set(name "${suite_target}:${suite}")
    if(chunk_number GREATER 1 OR chunk_size EQUAL suite_chunk_size)
      string(APPEND name "#${chunk_number}")
    endif()
    string(APPEND text
      "add_test([==[${name}]==] [==[${suite_executable}]==] [==[--gtest_filter=${chunk}]==]"
      " --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${suite_working_directory}]==]"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] TIMEOUT ${suite_timeout}"
      " ENVIRONMENT [==[${suite_environment}]==])\n")
  endif()
  set(chunk "")
  set(chunk_size 0)
endmacro()

function(write_suite_list)
  if(NOT EXISTS "${suite_executable}")
    # Not built: one failing test says so, instead of silently running nothing.
    file(WRITE "${suite_list_file}"
      "add_test([==[${suite_target}_NOT_BUILT]==] [==[${suite_executable}]==])\n")
    return()
  endif()
  execute_process(COMMAND "${suite_executable}" --gtest_list_tests
    WORKING_DIRECTORY "${suite_working_directory}" TIMEOUT 600
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${suite_executable} failed (${status}):\n${listing}${errors}")
  endif()
  # Suite lines are not indented and end in a dot; test lines are indented. Either may be followed
  # by a "# TypeParam" or "# GetParam()" comment.
  set(text "${suite_list_header}\n")
  set(suite "")
  set(chunk "")
  set(chunk_size 0)
  set(chunk_number 0)
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      flush_chunk()
      set(suite "${CMAKE_MATCH_1}")
      set(chunk_number 0)
    elseif(suite AND line MATCHES "^  ([^ #]+)")
      if(chunk_size EQUAL suite_chunk_size)
        flush_chunk()
      endif()
      if(chunk)
        string(APPEND chunk ":")
      endif()
      string(APPEND chunk "${suite}.${CMAKE_MATCH_1}")
      math(EXPR chunk_size "${chunk_size} + 1")
    endif()
  endforeach()
  flush_chunk()
  file(WRITE "${suite_list_file}" "${text}")
endfunction()

# The list's first line records how it was cut; a list cut otherwise is made again.
set(suite_list_header "# chunks of ${suite_chunk_size}, time limit ${suite_timeout} s")
set(suite_list_first_line "")
if(EXISTS "${suite_list_file}")
  file(STRINGS "${suite_list_file}" suite_list_first_line LIMIT_COUNT 1)
endif()
if(NOT EXISTS "${suite_list_file}" OR NOT EXISTS "${suite_executable}"
   OR "${suite_executable}" IS_NEWER_THAN "${suite_list_file}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${suite_list_file}"
   OR NOT suite_list_first_line STREQUAL suite_list_header)
  write_suite_list()
endif()
include("${suite_list_file}")
