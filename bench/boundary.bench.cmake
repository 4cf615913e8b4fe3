# Start-up of the plug-in: main block, DBSync and LibExit in one process; dlopen once.
add_executable(boundary_bench ${CMAKE_CURRENT_SOURCE_DIR}/boundary_bench.cpp)
target_link_libraries(boundary_bench PRIVATE kevra_core kevra_host_app benchmark::benchmark ${CMAKE_DL_LIBS})
target_compile_definitions(boundary_bench PRIVATE KEVRA_PLUGIN_PATH="$<TARGET_FILE:P52816_TK40377>")
add_dependencies(boundary_bench P52816_TK40377)
