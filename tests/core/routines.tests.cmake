# The global database routines and the key work table.
kevra_add_test(core_routines_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/routines/routines_statements_test.cpp
  LIBS kevra_core)
target_include_directories(core_routines_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

kevra_add_test(core_routines_erpdb_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/routines/routines_erpdb_test.cpp
  LIBS kevra_core kevra_test_erpdb)
target_include_directories(core_routines_erpdb_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
