# Runs soapgen --check on each file of DIR; every one must be refused with a message.
file(GLOB files ${DIR}/*.contract)
foreach(f IN LISTS files)
  execute_process(COMMAND ${SOAPGEN} --check ${f} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0 OR NOT err MATCHES "contract:[0-9]+: ")
    message(FATAL_ERROR "soapgen accepted ${f} (rc ${rc}): ${err}")
  endif()
endforeach()
