# Fails when the library's dynamic symbols reference the C++ runtime's registration of a
# thread-local's destructor (a thread_local object with a destructor somewhere in its code).
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "__cxa_thread_atexit[_a-z]*" found "${symbols}")
if(found)
  message(FATAL_ERROR "${LIBRARY} registers thread-local destructors (${found}): a thread that used "
                      "one keeps the library mapped after dlclose")
endif()
