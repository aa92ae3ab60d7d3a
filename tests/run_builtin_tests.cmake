# Runs "vantorra --test" and checks both its exit status and its results file.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
# The game reads its data from the working folder; the built-in tests need the development tracks.
file(COPY ${DATADIR}/development DESTINATION ${WORKDIR}/data)
execute_process(COMMAND ${VANTORRA} --test WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vantorra --test exited with ${status}")
endif()
file(READ ${WORKDIR}/test_results.txt results)
if(NOT results MATCHES "Passed all [0-9]+ expectations\\.")
  message(FATAL_ERROR "test_results.txt lacks the summary line:\n${results}")
endif()
