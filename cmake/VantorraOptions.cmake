# Compiler flags shared by every target of ours (never applied to dependencies).
add_library(vantorra_options INTERFACE)
target_compile_options(vantorra_options INTERFACE -Wall -Wextra)
# A reported error names its source file as a path in the repository ("source/..."), and so does the debug
# information: what a player reads does not show the folders of the machine the game was built on, and builds
# in different folders give the same binaries. The last matching map wins, so the build folder, which may lie
# inside the repository, comes last; it is mapped without a final "/" so that the compiler's working folder
# (the build folder itself) is mapped too.
target_compile_options(vantorra_options INTERFACE
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
if(VANTORRA_WERROR)
  target_compile_options(vantorra_options INTERFACE -Werror)
endif()

if(VANTORRA_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(-fsanitize=address,undefined)
endif()
if(VANTORRA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# lld links the large sanitized test binaries several times faster than the default linker, and comes with
# the tests' packages; a build without the tests (the player's, the Debian package) links with the system's
# default linker. Chosen by the option alone, never by what happens to be installed, so that one
# configuration always gives the same program.
option(VANTORRA_LLD "Link with lld (needs ld.lld; on by default in a build with the tests)" ${VANTORRA_TESTS})
if(VANTORRA_LLD)
  find_program(VANTORRA_LLD_PROGRAM ld.lld)
  if(NOT VANTORRA_LLD_PROGRAM)
    message(FATAL_ERROR "VANTORRA_LLD is on, but ld.lld is not installed: install lld (scripts/install-deps.sh "
                        "tests) or configure with -DVANTORRA_LLD=OFF.")
  endif()
  add_link_options(-fuse-ld=lld)
endif()

# Our libraries and test binaries are compiled sixteen files to a unit: each unit parses the large headers
# (the standard library, GL, Bullet, JSON) and compiles the inline functions and templates they share once
# instead of sixteen times. CI's build from scratch took 22:41 minutes of processor time with only the test
# files compiled eight to a unit, 17:49 with the libraries too, and sixteen to a unit take another 15 % off
# (the largest unit needs about 1 GB). So the files of one target share one namespace: a helper that two files
# need lives in a header, and each file's own helpers and constants have names of their own (the same name
# in two files is a compile error, or worse, an overload that a call may silently pick).
# Off, each file is compiled alone, which rebuilds faster after an edit of one file.
option(VANTORRA_UNITY_BUILD "Compile each library and test binary several files to a unit" ON)
set(VANTORRA_UNITY_BATCH 16)
function(vantorra_unity_build target)
  if(VANTORRA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTORRA_UNITY_BATCH})
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTORRA_UNITY_TARGETS ${target})
endfunction()

# Where a file of a unit lands depends on every file before it, so the rule above is checked for every pair
# of files of a target by scripts/check_unity_names.py (a test), with or without units in this build. Its
# list of the targets and their sources is written from the targets themselves once all are defined.
function(vantorra_write_unity_targets)
  get_property(targets GLOBAL PROPERTY VANTORRA_UNITY_TARGETS)
  set(content "")
  foreach(target IN LISTS targets)
    # Its C and C++ files; the units CMake adds to them at generation are left out.
    set(files "$<FILTER:$<TARGET_PROPERTY:${target},SOURCES>,INCLUDE,\\.(c|cc|cpp|cxx)$>")
    set(files "$<FILTER:${files},EXCLUDE,/CMakeFiles/${target}\\.dir/Unity/>")
    string(APPEND content "target ${target}\n$<JOIN:${files},\n>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/unity_targets.txt CONTENT "${content}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vantorra_write_unity_targets)
