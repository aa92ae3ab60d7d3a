# Fails when PROGRAM holds the GL state cache's comparisons with GL (the text of their reports,
# source/moravel/graphics/implementation/mvi_gl_programs.cpp), which only the programs built with the checks
# hold.
get_filename_component(name ${PROGRAM} NAME)
file(STRINGS ${PROGRAM} found REGEX "mvInternalError: GL state cache holds" LIMIT_COUNT 1)
if(found)
  message(FATAL_ERROR "${name} holds the GL state cache's comparisons with GL")
endif()
message(STATUS "${name} holds no comparison of the GL state cache with GL")
