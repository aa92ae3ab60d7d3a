# Runs "vantorra --test" as the README and CI do, from a folder of its own, and checks its exit status, its
# results file beside the program (whose data/ holds the tests' data) and that it wrote nothing where it was
# started. With -DREFUSED=ON the program runs from WORKDIR/installed, a hard link without the data beside it
# (as an installed game is): it must refuse in one line with status 2 and write nothing anywhere.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/started)
if(REFUSED)
  # A hard link, so that the program finds its own folder there.
  file(MAKE_DIRECTORY ${WORKDIR}/installed)
  file(CREATE_LINK ${VANTORRA} ${WORKDIR}/installed/vantorra)
  set(VANTORRA ${WORKDIR}/installed/vantorra)
endif()
set(started ${WORKDIR}/started)
get_filename_component(program_folder ${VANTORRA} DIRECTORY)
set(results ${program_folder}/test_results.txt)
file(REMOVE ${results})
execute_process(COMMAND ${VANTORRA} --test WORKING_DIRECTORY ${started} RESULT_VARIABLE status
                ERROR_VARIABLE said)
file(GLOB written LIST_DIRECTORIES true ${started}/*)
if(written)
  message(FATAL_ERROR "vantorra --test wrote into the folder it was started from: ${written}")
endif()
if(REFUSED)
  file(GLOB beside ${WORKDIR}/installed/*)
  if(NOT status EQUAL 2 OR NOT said MATCHES "^vantorra: --test needs [^\n]*\n$" OR NOT beside STREQUAL
     "${VANTORRA}")
    message(FATAL_ERROR "vantorra --test without its data ended with ${status}, said \"${said}\"")
  endif()
  return()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vantorra --test exited with ${status}")
endif()
file(READ ${results} text)
if(NOT text MATCHES "Passed all [0-9]+ expectations\\.")
  message(FATAL_ERROR "test_results.txt lacks the summary line:\n${text}")
endif()
