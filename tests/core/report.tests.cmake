find_package(Qt6 REQUIRED COMPONENTS Test)
# Numeric edit, preview, report base form and exports, accounting-inconsistency report.
kevra_add_test(numedit_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/numedit/numedit_test.cpp
  LIBS kevra_core Qt6::Test)
kevra_add_test(preview_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/preview_test.cpp
  LIBS kevra_core Qt6::Test)
kevra_add_test(print_form_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/print_form_test.cpp
  LIBS kevra_core Qt6::Test)
set_target_properties(print_form_test PROPERTIES AUTOMOC ON)
kevra_add_test(relatorio_inconsistencia_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/relatorio_inconsistencia_test.cpp
  LIBS kevra_core)
# File and print dialogs over a folder of locked database files.
kevra_add_test(file_dialogs_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/file_dialogs_test.cpp
  LIBS kevra_core Qt6::Test)
# Writes at a user's choice aimed at the open database's files.
kevra_add_test(database_files_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/database_files_test.cpp
  LIBS kevra_core kevra_host_app Qt6::Test)
