kevra_add_test(json_map_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/json/json_map_test.cpp
  LIBS kevra_core)
