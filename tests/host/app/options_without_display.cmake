# kevra_host's command line on a machine without a display: the help, the help with Qt's options,
# the version and an option's error are told and the program ends, starting nothing (no database
# is created where --database points).
cmake_policy(SET CMP0054 NEW)
file(REMOVE_RECURSE ${DIR})
set(database ${DIR}/never.db)
# args | exit code | stream | text it holds
set(cases
  "--help|0|stdout|--database"
  "-h|0|stdout|--language"
  "--help-all|0|stdout|-platform"
  "--version|0|stdout|kevra_host 1.0"
  "--no-such-option|2|stderr|no-such-option"
  "--language=9|2|stderr|--language"
  "--language=2 --help|0|stdout|Idioma entregado al plug-in"
  "-platform xcb --help|0|stdout|--database"
  "-platform xcb --company=0|2|stderr|--company")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 args)
  list(GET parts 1 expected)
  list(GET parts 2 stream)
  list(GET parts 3 text)
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${HOST} ${args} --database ${database}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "kevra_host ${args} without a display exited with ${rc}, not ${expected}\n${out}\n${err}")
  endif()
  if(stream STREQUAL "stdout")
    set(told "${out}")
  else()
    set(told "${err}")
  endif()
  string(FIND "${told}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "kevra_host ${args} does not say \"${text}\" on ${stream}:\n${out}\n${err}")
  endif()
  if(EXISTS ${database})
    message(FATAL_ERROR "kevra_host ${args} started: it created ${database}")
  endif()
endforeach()
