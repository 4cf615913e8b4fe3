# Report engine: laying out a 50-page price-list report, and laying it out and writing its PDF.
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(report_bench PRIVATE kevra_report benchmark::benchmark Qt6::Gui)
