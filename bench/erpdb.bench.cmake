# The embedded ERP database: statement translation, first rows of a large result, full scans.
add_executable(erpdb_bench erpdb_bench.cpp)
target_link_libraries(erpdb_bench PRIVATE kevra_erpdb kevra_db benchmark::benchmark Qt6::Core)
