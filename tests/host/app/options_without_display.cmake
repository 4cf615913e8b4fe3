# kevra_host's command line on a machine without a display: the help, the help with Qt's options,
# the version and an option's error are told and the program ends, starting nothing (no database
# is created where --database points).
file(REMOVE_RECURSE ${DIR})
set(database ${DIR}/never.db)
# args | exit code | stream | text it holds
set(cases
  "--help|0|out|--database"
  "-h|0|out|--language"
  "--help-all|0|out|-platform"
  "--version|0|out|kevra_host 1.0"
  "--no-such-option|2|err|no-such-option"
  "--language=9|2|err|--language"
  "--language=2 --help|0|out|Idioma entregado al plug-in"
  "-platform xcb --help|0|out|--database"
  "-platform xcb --company=0|2|err|--company")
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
  if(stream STREQUAL "out")
    set(told "${out}")
  else()
    set(told "${err}")
  endif()
  string(FIND "${told}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "kevra_host ${args} does not say \"${text}\" on std${stream}:\n${out}\n${err}")
  endif()
  if(EXISTS ${database})
    message(FATAL_ERROR "kevra_host ${args} started: it created ${database}")
  endif()
endforeach()
