# SOAP runtime: registration at load and writing/reading a message of 10,000 array items.
# The message bench uses the runtime tests' fixture contracts.
if(NOT TARGET kevra_soap_fixture)
  return()
endif()
add_executable(soap_bench ${CMAKE_CURRENT_LIST_DIR}/soap_bench.cpp)
target_link_libraries(soap_bench PRIVATE kevra_soap_fixture kevra_contracts benchmark::benchmark)
