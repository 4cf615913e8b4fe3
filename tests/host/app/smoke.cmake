# kevra_host --smoke on a fresh database folder, twice: the first run creates and seeds the
# database, the second opens it. Both must exit 0.
file(REMOVE_RECURSE ${DIR})
foreach(run IN ITEMS create reopen)
  execute_process(COMMAND ${HOST} --smoke --database ${DIR}/demo.db
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kevra_host --smoke (${run}) exited with ${rc}\n${out}\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${DIR}/demo.db)
  message(FATAL_ERROR "kevra_host did not create ${DIR}/demo.db")
endif()
