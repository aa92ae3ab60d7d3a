# Runs the build folder's install rules (cmake --install BUILD) into a new prefix and requires exactly the files
# an install writes (scripts/lib/install_check.sh, in the build's layout), the content marker naming VERSION
# among them. The prefix is removed before and after.
load_cache(${BUILD} READ_WITH_PREFIX "" VANTORRA_INSTALL_BINDIR VANTORRA_INSTALL_CONTENTDIR)
set(BIN ${VANTORRA_INSTALL_BINDIR})
set(CONTENT ${VANTORRA_INSTALL_CONTENTDIR})
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()
execute_process(COMMAND bash -c "here=\"$1\"; source \"$1/scripts/lib/install_check.sh\"; installed_files_problems \"$2\" \"$3\" \"$4\""
                        bash ${SOURCE} ${PREFIX} ${BIN} ${CONTENT}
                RESULT_VARIABLE status OUTPUT_VARIABLE problems ERROR_VARIABLE problems)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the install rules did not write the expected files:\n${problems}")
endif()
file(READ ${PREFIX}/${CONTENT}/data/vantorra.version marker)
if(NOT marker STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "the installed content marker reads \"${marker}\", not \"${VERSION}\"")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "the install rules wrote exactly the expected files")
