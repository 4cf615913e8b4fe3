# kevra_contract_module(<Module> TARGET <library> FILES <description files...> [USES <Module>...]
#                       [PARTS <n>])
# Declares one SOAP contract module. soapgen (tools/soapgen, format in FORMAT.md) turns its
# description files into <build>/generated/contracts/<Module>.h and <Module>_<k>.cpp (k < PARTS,
# so a large module compiles in parallel), which are added to <library>. Files of used modules
# are passed along so that their shared contracts can be instantiated under this module's names.
# A module without files yet still gets an (empty) initialize().
set(KEVRA_CONTRACTS_GEN_DIR ${CMAKE_BINARY_DIR}/generated)

function(kevra_contract_module module)
  cmake_parse_arguments(C "" "TARGET;PARTS" "FILES;USES" ${ARGN})
  if(NOT C_PARTS)
    set(C_PARTS 1)
  endif()
  list(SORT C_FILES)
  set_property(GLOBAL PROPERTY KEVRA_CONTRACT_FILES_${module} "${C_FILES}")
  set(all_files ${C_FILES})
  foreach(used IN LISTS C_USES)
    get_property(used_files GLOBAL PROPERTY KEVRA_CONTRACT_FILES_${used})
    list(APPEND all_files ${used_files})
  endforeach()
  set(dir ${KEVRA_CONTRACTS_GEN_DIR}/contracts)
  set(outputs ${dir}/${module}.h)
  math(EXPR last "${C_PARTS} - 1")
  foreach(k RANGE ${last})
    list(APPEND outputs ${dir}/${module}_${k}.cpp)
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND soapgen --module ${module} --out ${KEVRA_CONTRACTS_GEN_DIR} --parts ${C_PARTS} ${all_files}
    DEPENDS soapgen ${all_files}
    COMMENT "Generating the C++ of contract module ${module}"
    VERBATIM)
  target_sources(${C_TARGET} PRIVATE ${outputs})
endfunction()

# kevra_contract_group(<library>): the static library of one group of contract modules.
function(kevra_contract_group target)
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${KEVRA_CONTRACTS_GEN_DIR})
  target_link_libraries(${target} PUBLIC kevra_soap)
  # The descriptor tables take field offsets of the generated (polymorphic) classes.
  # Debug information of generated tables is of little use and a quarter of their build time.
  target_compile_options(${target} PRIVATE -Wno-invalid-offsetof -g0)
endfunction()
