find_package(Qt6 REQUIRED COMPONENTS Test)
kevra_add_test(baseforms_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/baseforms/clausula_ordem_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/baseforms/base_forms_test.cpp
  LIBS kevra_core Qt6::Test)
