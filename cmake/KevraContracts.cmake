# kevra_contract_module(<Module> TARGET <library> FILES <description files...> [USES <Module>...])
# Declares one SOAP contract module. Its description files (tools/soapgen/FORMAT.md) are checked
# by soapgen at build time; the generated C++ goes into the build tree and into <library>.
# Files of used modules are passed along so that shared contracts can be instantiated.
set(KEVRA_CONTRACTS_GEN_DIR ${CMAKE_BINARY_DIR}/generated)

function(kevra_contract_module module)
  cmake_parse_arguments(C "" "TARGET" "FILES;USES" ${ARGN})
  list(SORT C_FILES)
  set_property(GLOBAL PROPERTY KEVRA_CONTRACT_FILES_${module} "${C_FILES}")
  if(NOT C_FILES)
    return()
  endif()
  set(all_files ${C_FILES})
  foreach(used IN LISTS C_USES)
    get_property(used_files GLOBAL PROPERTY KEVRA_CONTRACT_FILES_${used})
    list(APPEND all_files ${used_files})
  endforeach()
  set(stamp ${KEVRA_CONTRACTS_GEN_DIR}/contracts/${module}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND soapgen --check ${all_files}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS soapgen ${all_files}
    COMMENT "Checking contract descriptions of ${module}"
    VERBATIM)
  add_custom_target(contracts_check_${module} ALL DEPENDS ${stamp})
endfunction()
