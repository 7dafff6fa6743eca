# Runs the rooms check on a fixture tree and checks its verdict:
#   cmake -DFIXTURE=<src folder> -DLAYER=platform/net -DEXPECT=<text, or empty for a pass> -P ExpectRooms.cmake
# With EXPECT the check must fail and say EXPECT; without it the check must pass.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -DLAYER=${LAYER} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
if(EXPECT)
  if(result EQUAL 0)
    message(FATAL_ERROR "The rooms check passed ${FIXTURE}, which it must reject:\n${said}")
  endif()
  string(FIND "${said}" "${EXPECT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The rooms check rejected ${FIXTURE} without saying \"${EXPECT}\":\n${said}")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "The rooms check rejected ${FIXTURE}, which keeps its rooms' order:\n${said}")
endif()
