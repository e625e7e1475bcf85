# Precompiled headers for the libraries and programs of the sanitizer build (TOVRA_PCH): parsing
# Qt's headers is a large part of each of its unoptimised translation units, and CI builds it on
# top of the plain build. The optimised plain build leaves them off: with them GCC 12 reports
# false array-bounds warnings in string concatenations, which -Werror turns into errors.
#
# One header image serves every target of a level (no Qt, Qt Core, Qt Gui, Qt Widgets): a
# sanitizer image of the widget headers is near 200 MB, and one per target filled a CI disk. The
# headers in cmake/pch name no macro that differs between targets of one level (each target gets
# -pthread, see below), so GCC accepts the shared image; -Winvalid-pch would say otherwise.
if(TOVRA_SANITIZE)
  set(_tovra_pch_default ON)
else()
  set(_tovra_pch_default OFF)
endif()
option(TOVRA_PCH "Precompile the common standard and Qt headers per level of Qt" ${_tovra_pch_default})
include(TovraHeaderScan)

# The highest Qt module whose compile settings reach the target: its own links, and what the
# targets it links pass on (a static library's private links arrive as $<LINK_ONLY:>, which
# carry no compile settings).
function(_tovra_pch_qt_level target out)
  set(level 0)
  set(seen "")
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending "")
  endif()
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen OR lib MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt6::Widgets$" AND level LESS 3)
      set(level 3)
    elseif(lib MATCHES "^Qt6::Gui$" AND level LESS 2)
      set(level 2)
    elseif(lib MATCHES "^Qt6::Core$" AND level LESS 1)
      set(level 1)
    endif()
    if(TARGET ${lib})
      get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND pending ${more})
      endif()
    endif()
  endwhile()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

# A small object library per level that compiles the header image the others reuse.
function(_tovra_pch_donor level out)
  set(names Std QtCore QtGui QtWidgets)
  list(GET names ${level} name)
  set(donor tovra_pch_${name})
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    file(WRITE ${source} "// Compiles the shared header image of its level.\n")
    add_library(${donor} OBJECT ${source})
    set(qt_links "" Qt6::Core "Qt6::Core;Qt6::Gui" "Qt6::Core;Qt6::Gui;Qt6::Widgets")
    list(GET qt_links ${level} links)
    if(links)
      # Not Qt Concurrent: its headers read QT_CONCURRENT_LIB, which only some targets define.
      target_link_libraries(${donor} PRIVATE ${links})
    endif()
    tovra_set_warnings(${donor})
    target_compile_options(${donor} PRIVATE -pthread)
    target_precompile_headers(${donor} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/${name}.h>")
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

function(tovra_precompile_headers)
  if(NOT TOVRA_PCH)
    return()
  endif()
  tovra_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    # Test programs are left out: each of their files includes little, and a header image holding
    # the test frameworks as well made them slower to compile, not faster.
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links MATCHES "GTest::")
      continue()
    endif()
    # GLib's headers use "signals" as a name, which Qt's keyword macro breaks when Qt comes first.
    tovra_sources_reaching(${target} "^(gio|glib|libsecret)[/.-]" glib_sources)
    if(glib_sources)
      set_source_files_properties(${glib_sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    _tovra_pch_qt_level(${target} level)
    _tovra_pch_donor(${level} donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
    # Threads and GLib add -pthread (_REENTRANT) to some targets only; the standard headers read
    # that macro, so every target of a shared image compiles with it.
    target_compile_options(${target} PRIVATE -pthread)
  endforeach()
endfunction()
