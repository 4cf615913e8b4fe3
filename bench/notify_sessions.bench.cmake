# The e-mail queue written by eight and by sixteen processes at once on one embedded database,
# at the default wait: every e-mail queued whole, and how long each one took (its wait included).
add_executable(notify_sessions_bench ${CMAKE_CURRENT_LIST_DIR}/notify_sessions_bench.cpp)
target_link_libraries(notify_sessions_bench PRIVATE kevra_core kevra_erpdb kevra_test_ui benchmark::benchmark Qt6::Widgets SQLite::SQLite3)
