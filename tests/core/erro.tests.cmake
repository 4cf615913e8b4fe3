# Error dialog and the accounting-inconsistency form, driven offscreen on a scripted database;
# the screenshots go to $KEVRA_TEST_OUTPUT.
find_package(Qt6 REQUIRED COMPONENTS Test)
kevra_add_test(erro_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/erro/erro_test.cpp
  LIBS kevra_core Qt6::Test)
target_include_directories(erro_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
kevra_add_test(erro_erpdb_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/erro/erro_erpdb_test.cpp
  LIBS kevra_core kevra_test_erpdb)
