# kevra_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [GUI] [X11])
# Builds one GoogleTest executable and registers it with CTest as a single test.
# GUI tests get a QApplication (offscreen) from the shared test main. X11 tests (GUI implied) run
# on a virtual X server of their own with the openbox window manager, for what depends on window
# frames and placement; they carry the label x11.
function(kevra_add_test name)
  cmake_parse_arguments(T "GUI;X11" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI OR T_X11)
    target_link_libraries(${name} PRIVATE kevra_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE kevra_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set(env "KEVRA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  if(T_X11)
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run_under_wm.sh $<TARGET_FILE:${name}>)
    list(APPEND T_LABELS x11)
  else()
    add_test(NAME ${name} COMMAND ${name})
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# _kevra_add_x11_variant(<x11 test> <suffix> <environment>): the X11 test once more, as
# <name>_<suffix>, under the window manager with `environment` set as well.
function(_kevra_add_x11_variant name suffix environment)
  add_test(NAME ${name}_${suffix}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run_under_wm.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_${suffix} PROPERTIES
    ENVIRONMENT "KEVRA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;${environment}"
    TIMEOUT 600 LABELS x11)
endfunction()

# kevra_add_theme_variants(<x11 test>): the X11 test runs under the Fusion style, and once more
# as <name>_gtk under the GTK platform theme (package qt6-gtk-platformtheme); KEVRA_TEST_THEME
# tells the test which, for the names of its screenshots.
function(kevra_add_theme_variants name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QT_STYLE_OVERRIDE=Fusion;KEVRA_TEST_THEME=fusion")
  _kevra_add_x11_variant(${name} gtk "QT_QPA_PLATFORMTHEME=gtk3;KEVRA_TEST_THEME=gtk")
endfunction()

# kevra_add_screen_variant(<x11 test> <WIDTHxHEIGHT>): the X11 test runs once more as
# <name>_<size> on a virtual screen of that size (1024x600, a netbook's) instead of 1366 x 768.
function(kevra_add_screen_variant name size)
  _kevra_add_x11_variant(${name} ${size} "KEVRA_TEST_SCREEN=${size}")
endfunction()
