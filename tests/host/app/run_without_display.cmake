# scripts/run.sh without any display: it must stop at once with what to do, before setting up
# or building anything.
file(REMOVE_RECURSE ${DIR})
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KEVRA_BUILD_DIR=${DIR}/build ${SCRIPT}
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
