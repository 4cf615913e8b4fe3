# kevra_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [GUI])
# Builds one GoogleTest executable and registers it with CTest as a single test.
# GUI tests get a QApplication (offscreen) from the shared test main.
function(kevra_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE kevra_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE kevra_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KEVRA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
