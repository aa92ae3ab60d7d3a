# cmake -DPROGRAM=FILE -DWORKDIR=DIR -DREADME=FILE -DMANUAL=FILE -DCHECK=FILE -P player_texts.cmake: the help
# of the installed game (the program hard linked into a folder without the built-in tests' data, so that it
# answers as installed) checked with the installed README and the manual page by scripts/check_player_texts.py.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(CREATE_LINK ${PROGRAM} ${WORKDIR}/vantorra)
execute_process(COMMAND ${WORKDIR}/vantorra --help OUTPUT_FILE ${WORKDIR}/help.txt RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vantorra --help ended with ${status}")
endif()
execute_process(COMMAND python3 -B ${CHECK} ${README} ${MANUAL} ${WORKDIR}/help.txt RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed README, the manual page and --help do not agree")
endif()
