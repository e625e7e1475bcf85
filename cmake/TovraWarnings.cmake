# Warnings for every target of the project, applied through tovra_add_library / tovra_add_test.
function(tovra_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
  # GCC 12 reports false maybe-uninitialized warnings on std::optional<std::string> when optimising.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local -Wno-maybe-uninitialized)
  endif()
  if(TOVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per module. PLAIN marks an engine module that must never link Qt.
function(tovra_add_library name)
  cmake_parse_arguments(ARG "PLAIN" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  tovra_set_warnings(${name})
  if(ARG_PLAIN)
    set_property(GLOBAL APPEND PROPERTY TOVRA_PLAIN_TARGETS ${name})
  endif()
endfunction()
