# The programs that users run (the host and the plug-in, as ./scripts/run.sh builds them) hold
# no pause or hook for tests: none of their names, settings or symbols is among their strings.
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" found REGEX "KEVRA_TEST_|KEVRA_SHIM_|testPause|TEST_HOOKS")
  if(found)
    list(REMOVE_DUPLICATES found)
    message(FATAL_ERROR "${file} holds what tests use: ${found}")
  endif()
endforeach()
