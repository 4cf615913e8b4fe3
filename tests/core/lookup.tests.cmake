# Lookup dialogs: the statement rules on their own, then the dialogs driven offscreen.
kevra_add_test(lookup_statement_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup/statement_test.cpp
  LIBS kevra_core)
