# The plug-in carries none of the test aids of tests/support (they belong to kevra_test_ui):
# no symbol of its own symbol table names one (mangled names hold the plain names).
execute_process(COMMAND nm ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
foreach(aid ScriptedMessageBoxes whenModal)
  string(FIND "${out}" "${aid}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the plug-in carries the test aid ${aid}")
  endif()
endforeach()
