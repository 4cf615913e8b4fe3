# SOAP runtime: registration at the first load and writing/reading messages.
# The fixture message bench uses the runtime tests' fixture contracts.
if(NOT TARGET kevra_soap_fixture)
  return()
endif()
add_executable(soap_bench ${CMAKE_CURRENT_LIST_DIR}/soap_bench.cpp)
target_link_libraries(soap_bench PRIVATE kevra_soap_fixture kevra_contracts benchmark::benchmark)
# The load-integration message for the side-by-side run with the peer
# (../shared/bench-peers/compare.sh build/bench/soap_peer_bench).
add_executable(soap_peer_bench ${CMAKE_CURRENT_LIST_DIR}/soap_peer_bench.cpp)
target_link_libraries(soap_peer_bench PRIVATE kevra_contracts)
# The read's budget on the answers of real and hostile servers, memory counted as allocated.
add_executable(soap_budget_bench ${CMAKE_CURRENT_LIST_DIR}/soap_budget_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/allocation_count.cpp)
target_include_directories(soap_budget_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/contracts/proxy)
target_link_libraries(soap_budget_bench PRIVATE kevra_contracts benchmark::benchmark)
