# Load, DBSync, LibExit, the data module's own login and the format settings.
kevra_add_test(core_boundary_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/boundary/boundary_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/boundary/format_settings_test.cpp
  LIBS kevra_core)
target_include_directories(core_boundary_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
