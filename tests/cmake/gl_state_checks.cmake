# cmake -DPROGRAM=FILE -DEXPECTED=ON|OFF -P gl_state_checks.cmake: fails unless PROGRAM holds the GL state
# cache's comparisons with GL (the text of their reports, source/moravel/graphics/implementation/
# mvi_gl_programs.cpp) exactly when EXPECTED is on, as the build's VANTORRA_GL_STATE_CHECKS asks.
get_filename_component(name ${PROGRAM} NAME)
file(STRINGS ${PROGRAM} found REGEX "mvInternalError: GL state cache holds" LIMIT_COUNT 1)
if(found AND NOT EXPECTED)
  message(FATAL_ERROR "${name} holds the GL state cache's comparisons with GL, which this build leaves out")
elseif(NOT found AND EXPECTED)
  message(FATAL_ERROR "${name} holds no comparison of the GL state cache with GL, which this build asks for")
endif()
if(found)
  message(STATUS "${name} holds the GL state cache's comparisons with GL, as this build asks")
else()
  message(STATUS "${name} holds no comparison of the GL state cache with GL, as this build asks")
endif()
