# The start's check of the database's files (SQLite's quick check of every file), on the demo
# database and on one with 100,000 queued e-mails, its files read from the disk or from memory.
add_executable(start_check_bench ${CMAKE_CURRENT_LIST_DIR}/start_check_bench.cpp)
target_link_libraries(start_check_bench PRIVATE kevra_erpdb kevra_db benchmark::benchmark Qt6::Core)
