# The data module's creation handler. The program runs from a folder of its own: it writes the
# translation file beside itself, where no other test program looks.
kevra_add_test(core_datamodule_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/datamodule/datamodule_test.cpp
  LIBS kevra_core)
target_include_directories(core_datamodule_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set_target_properties(core_datamodule_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/datamodule)
