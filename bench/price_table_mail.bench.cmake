# Price-table sending: render the report and queue the e-mail with its PDF, for 100 agents.
add_executable(price_table_mail_bench ${CMAKE_CURRENT_LIST_DIR}/price_table_mail_bench.cpp)
target_link_libraries(price_table_mail_bench PRIVATE kevra_price_table_mail kevra_test_erpdb kevra_test_ui benchmark::benchmark Qt6::Widgets)
