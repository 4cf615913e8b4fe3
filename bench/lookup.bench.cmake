# Lookup dialogs: opening a 100,000-row list and searching it, as the grid fetches them.
add_executable(lookup_bench ${CMAKE_CURRENT_LIST_DIR}/lookup/lookup_bench.cpp)
target_include_directories(lookup_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/core/lookup)
target_link_libraries(lookup_bench PRIVATE kevra_core kevra_test_erpdb benchmark::benchmark Qt6::Widgets)
# The lookup's word search against the sqlite3 command-line tool on the same file and statement.
add_executable(lookup_peer_bench ${CMAKE_CURRENT_LIST_DIR}/lookup/word_search_peer_bench.cpp)
target_link_libraries(lookup_peer_bench PRIVATE kevra_core kevra_test_erpdb benchmark::benchmark Qt6::Widgets)
