# kevra_host with a plug-in path that does not exist: exit code 1, a message naming the file.
# The host's settings (the databases it remembers) in this test's folder, not the user's.
set(ENV{XDG_CONFIG_HOME} ${DIR}/config)
execute_process(COMMAND ${HOST} --smoke --database ${DIR}/demo.db --library ${DIR}/no-such-plugin.so
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "no-such-plugin.so n.+o existe")
  message(FATAL_ERROR "expected exit 1 and a message naming the plug-in, got ${rc}: ${err}")
endif()
