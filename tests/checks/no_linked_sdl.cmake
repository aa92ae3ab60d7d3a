# Fails when PROGRAM names SDL2 among the libraries the loader maps before main (its NEEDED entries): the
# game loads SDL2 itself when the gamepads open, so that no start pays for SDL's own libraries.
# Usage: cmake -DPROGRAM=path -P no_linked_sdl.cmake
execute_process(COMMAND readelf --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic ERROR_VARIABLE problem
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}: ${problem}")
endif()
if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libc\\.so\\.6\\]")
  message(FATAL_ERROR "${PROGRAM} lists no shared libraries, not even the C library: not a program built here")
endif()
if(dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[(libSDL2[^]\n]*)\\]")
  # On a line of its own: CMake folds the lines of an error's text.
  message(NOTICE "${PROGRAM} is linked with ${CMAKE_MATCH_1}")
  message(FATAL_ERROR "SDL2 must not be linked")
endif()
message(STATUS "${PROGRAM} is not linked with SDL2")
