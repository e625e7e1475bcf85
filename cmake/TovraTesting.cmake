include(GoogleTest)

# Every x11 test program and what they start: what the plain build needs in CI, where the
# sanitizer build runs the unit and offscreen tests (`make test-x11`).
add_custom_target(tovra_x11_tests)

# tovra_add_test(<name> LABEL unit|gui|x11 [SERIAL] [MONITORS WxH,WxH...] SOURCES ... LIBS ...)
# One GoogleTest executable per module; every discovered test carries the label.
# SERIAL: its tests never run beside any other test.
# MONITORS (x11): the X server's screen is these monitors side by side, the first the primary
# (TOVRA_X11_MONITORS of scripts/run-x11.sh), so Qt sees a QScreen for each.
# gui tests run on Qt's offscreen platform; each x11 test runs on an X server of its own
# (scripts/run-x11.sh: Xvfb with openbox), so x11 tests run in parallel like any other.
function(tovra_add_test name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL;TIMEOUT;MONITORS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The sanitizer build runs the unit and offscreen tests only: its x11 tests stay defined (their
  # folders configure them further) but are neither built nor registered.
  set(skip_build FALSE)
  if(TOVRA_SANITIZE AND ARG_LABEL STREQUAL "x11")
    set(skip_build TRUE)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # Qt tests fail on any Qt warning printed while they run (their mains install the guard).
  if(ARG_LABEL STREQUAL "gui" OR ARG_LABEL STREQUAL "x11")
    target_link_libraries(${name} PRIVATE tovra_test_support_qt)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  tovra_set_warnings(${name})
  target_compile_definitions(${name} PRIVATE TOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Discovered tests lose the separators of list-valued properties, so each property
  # below carries exactly one value.
  set(platform_env "")
  if(ARG_LABEL STREQUAL "gui")
    set(platform_env ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  elseif(ARG_LABEL STREQUAL "x11" AND ARG_MONITORS)
    set(platform_env ENVIRONMENT_MODIFICATION "TOVRA_X11_MONITORS=set:${ARG_MONITORS}")
  endif()
  set(serial_property "")
  if(ARG_SERIAL)
    set(serial_property RUN_SERIAL TRUE)
  endif()
  if(skip_build)
    return()
  endif()
  if(ARG_LABEL STREQUAL "x11")
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/run-x11.sh)
    add_dependencies(tovra_x11_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${serial_property}
      ENVIRONMENT "TOVRA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${platform_env})
endfunction()
