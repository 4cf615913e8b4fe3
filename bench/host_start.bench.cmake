# The host's start against a bare Qt program that opens one window (and against the same program
# with the plug-in's load added), started in turn in one run.
add_executable(bare_qt_window ${CMAKE_CURRENT_LIST_DIR}/host_start/bare_qt_window.cpp)
target_link_libraries(bare_qt_window PRIVATE Qt6::Widgets)
add_executable(host_start_bench ${CMAKE_CURRENT_LIST_DIR}/host_start/host_start_bench.cpp)
target_link_libraries(host_start_bench PRIVATE benchmark::benchmark)
target_compile_definitions(host_start_bench PRIVATE
  KEVRA_HOST_PATH="$<TARGET_FILE:kevra_host>" KEVRA_BARE_QT_WINDOW_PATH="$<TARGET_FILE:bare_qt_window>"
  KEVRA_PLUGIN_PATH="$<TARGET_FILE:P52816_TK40377>")
add_dependencies(host_start_bench kevra_host bare_qt_window P52816_TK40377)
