# scripts/run.sh without any display: it must stop at once with what to do, before setting up
# or building anything; asked only for the help or the version, which need no window, it goes on
# to the host (here stand-ins for cmake and kevra_host, which say how they were called). It
# leaves the build folder's choice of tests and benchmarks as it was, so that the test command
# that shares the folder builds and runs them.
file(REMOVE_RECURSE ${DIR})
set(no_display env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KEVRA_BUILD_DIR=${DIR}/build)
execute_process(
  COMMAND ${no_display} ${SCRIPT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "run.sh without a display exited with ${rc}, not 1\n${out}\n${err}")
endif()
foreach(advice IN ITEMS "xvfb-run -a ./scripts/run.sh" "QT_QPA_PLATFORM=offscreen ./scripts/run.sh --smoke")
  string(FIND "${err}" "${advice}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "run.sh without a display does not say \"${advice}\":\n${err}")
  endif()
endforeach()
if(EXISTS ${DIR}/build OR NOT out STREQUAL "")
  message(FATAL_ERROR "run.sh went on without a display:\n${out}")
endif()

file(WRITE ${DIR}/bin/cmake "#!/bin/sh\necho \"cmake $*\" >> '${DIR}/cmake-calls'\n")
file(WRITE ${DIR}/build/host/app/kevra_host "#!/bin/sh\necho \"kevra_host $*\"\n")
file(CHMOD ${DIR}/bin/cmake ${DIR}/build/host/app/kevra_host PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(asked IN ITEMS --help --help-all --version)
  file(REMOVE ${DIR}/cmake-calls)
  execute_process(
    COMMAND ${no_display} PATH=${DIR}/bin:$ENV{PATH} ${SCRIPT} --language 3 ${asked}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "kevra_host --language 3 ${asked}\n")
    message(FATAL_ERROR "run.sh ${asked} without a display did not run the host (exit ${rc}):\n${out}\n${err}")
  endif()
  file(READ ${DIR}/cmake-calls calls)
  if(calls MATCHES "KEVRA_BUILD_(TESTS|BENCH)")
    message(FATAL_ERROR "run.sh sets the build folder's tests or benchmarks:\n${calls}")
  endif()
endforeach()
