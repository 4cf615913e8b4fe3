# Load, DBSync, LibExit, the data module's own login and the format settings.
kevra_add_test(core_boundary_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/boundary/boundary_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/boundary/format_settings_test.cpp
  LIBS kevra_core)
target_include_directories(core_boundary_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

# The shared library through dlopen and its exports only.
kevra_add_test(core_plugin_library_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/boundary/plugin_library_test.cpp
  LIBS kevra_db ${CMAKE_DL_LIBS})
target_include_directories(core_plugin_library_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(core_plugin_library_tests PRIVATE
  KEVRA_PLUGIN_PATH="$<TARGET_FILE:P52816_TK40377>")
add_dependencies(core_plugin_library_tests P52816_TK40377)

# LibExit with a release step that fails: the step is wrapped at link time in this program only.
kevra_add_test(core_libexit_failure_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/boundary/libexit_failure_test.cpp
  LIBS kevra_core)
target_include_directories(core_libexit_failure_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(core_libexit_failure_tests PRIVATE
  "LINKER:--wrap=_ZN5kevra2ui25clearProtectedFilesSourceEv")

# A load with a step that fails: the install of the list of what the library puts into its host
# is wrapped at link time in this program only.
kevra_add_test(core_load_failure_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/boundary/load_failure_test.cpp
  LIBS kevra_core)
target_include_directories(core_load_failure_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_options(core_load_failure_tests PRIVATE
  "LINKER:--wrap=_ZN5kevra4core16installHostHooksENS0_13HostHookStartE")
