# kevra_add_lupdate(<target> TS_FILES <catalogs...> [LINKED_TARGETS <targets...>]
#                   [TARGETS <targets...>] [SOURCES <files...>])
# Keeps the Spanish and English catalogs of <target> with Qt's lupdate: the target
# <target>_lupdate (and the global update_translations) runs lupdate over
#   - the sources of LINKED_TARGETS and of every library of this project they link, directly or
#     through other libraries (Qt's and the system's are left out),
#   - the sources of TARGETS alone,
#   - the SOURCES,
#   - and the form designs (.ui) those sources include (#include "ui_NAME.h"),
# into the TS_FILES, dropping what the sources no longer hold. The same lists are written to
# ${CMAKE_BINARY_DIR}/lupdate/<target>.lst (sources, and include paths as -I lines) and
# <target>.ts.lst (the catalogs), in lupdate's @file form, for the catalogs' test; the target's
# name is appended to the global property KEVRA_LUPDATE_SETS.
#
# The catalogs carry no source locations (-locations none): they change when a text changes, not
# when a line moves.
set(KEVRA_LUPDATE_OPTIONS -locations none -source-language pt_BR)

# Appends to `out` the targets of this project that `target` links, transitively.
function(_kevra_linked_targets target out)
  set(seen ${${out}})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(imported OR aliased)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} LINK_LIBRARIES)
    if(links)
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        list(APPEND pending ${link})
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Appends to `out` the source file `path` and the form designs it includes ("ui_NAME.h" built
# from NAME.ui beside it or in one of the folders `ui_dirs`).
function(_kevra_add_with_forms path ui_dirs out)
  set(files ${${out}} "${path}")
  if(path MATCHES "\\.(cpp|h)$")
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"ui_[A-Za-z0-9_]+\\.h\"")
    get_filename_component(source_dir "${path}" DIRECTORY)
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"ui_([A-Za-z0-9_]+)\\.h\".*" "\\1" form "${line}")
      foreach(ui_dir IN LISTS source_dir ui_dirs)
        if(EXISTS "${ui_dir}/${form}.ui")
          list(APPEND files "${ui_dir}/${form}.ui")
          break()
        endif()
      endforeach()
    endforeach()
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Appends to `out` the existing sources of `target` in the source tree, as absolute paths, with the
# designs they include. Generated ones (in the build tree, which may lie inside the source tree)
# hold no texts of ours.
function(_kevra_translatable_sources target out)
  set(files ${${out}})
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  get_target_property(search_paths ${target} AUTOUIC_SEARCH_PATHS)
  set(ui_dirs "")
  if(search_paths)
    foreach(ui_dir IN LISTS search_paths)
      get_filename_component(ui_dir "${ui_dir}" ABSOLUTE BASE_DIR "${dir}")
      list(APPEND ui_dirs "${ui_dir}")
    endforeach()
  endif()
  if(NOT sources)
    set(sources "")
  endif()
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_tree)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
    if(in_tree AND NOT in_build AND EXISTS "${path}" AND path MATCHES "\\.(cpp|h|ui)$")
      _kevra_add_with_forms("${path}" "${ui_dirs}" files)
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(kevra_add_lupdate target)
  cmake_parse_arguments(L "" "" "TS_FILES;LINKED_TARGETS;TARGETS;SOURCES" ${ARGN})
  set(targets ${L_TARGETS})
  foreach(linked IN LISTS L_LINKED_TARGETS)
    _kevra_linked_targets(${linked} targets)
  endforeach()
  list(REMOVE_DUPLICATES targets)
  set(files "")
  foreach(t IN LISTS targets)
    _kevra_translatable_sources(${t} files)
  endforeach()
  foreach(source IN LISTS L_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE)
    _kevra_add_with_forms("${path}" "${CMAKE_AUTOUIC_SEARCH_PATHS}" files)
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)

  set(list_dir "${CMAKE_BINARY_DIR}/lupdate")
  list(JOIN files "\n" listed)
  file(CONFIGURE OUTPUT "${list_dir}/${target}.lst" CONTENT "-I${CMAKE_SOURCE_DIR}\n${listed}\n" @ONLY)
  list(JOIN L_TS_FILES "\n" catalogs)
  file(CONFIGURE OUTPUT "${list_dir}/${target}.ts.lst" CONTENT "${catalogs}\n" @ONLY)
  set_property(GLOBAL APPEND PROPERTY KEVRA_LUPDATE_SETS ${target})

  qt_add_lupdate(${target} TS_FILES ${L_TS_FILES} SOURCES ${files}
    INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}
    OPTIONS ${KEVRA_LUPDATE_OPTIONS} -no-obsolete)
endfunction()
