# kevra_host --smoke on a fresh database folder, twice: the first run creates and seeds the
# database, the second opens it. Both must exit 0.
# The host's settings (the databases it remembers) in this test's folder, not the user's.
set(ENV{XDG_CONFIG_HOME} ${DIR}/config)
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
# The README's command that counts the queued e-mails, on the queue file beside the database.
find_program(SQLITE3 sqlite3)
if(SQLITE3)
  execute_process(COMMAND ${SQLITE3} ${DIR}/demo.KEVRA.db "SELECT COUNT(*) FROM NOTIFICACAO"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "0\n")
    message(FATAL_ERROR "sqlite3 on ${DIR}/demo.KEVRA.db gave ${rc}: ${out}${err}")
  endif()
endif()
