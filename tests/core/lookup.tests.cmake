# Lookup dialogs: the statement rules on their own, then the dialogs driven offscreen.
find_package(Qt6 REQUIRED COMPONENTS Test)
kevra_add_test(lookup_statement_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup/statement_test.cpp
  LIBS kevra_core)
kevra_add_test(lookup_dialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup/dialogs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/lookup/lookup_fixture.h
  LIBS kevra_core kevra_test_erpdb Qt6::Test
  GUI)
