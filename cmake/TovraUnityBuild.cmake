# Unity builds (-DCMAKE_UNITY_BUILD=ON, as CI configures): each target compiles its sources in
# batches of CMAKE_UNITY_BUILD_BATCH_SIZE (8), so Qt's and the standard headers are parsed once
# per batch instead of once per file. A batch is small enough that an error still names a
# handful of files: two files of one target that define the same name in an anonymous namespace
# clash only here, and the error shows both places.
#
# A source that reaches X11's or GLib's headers (see TovraHeaderScan) always compiles alone.
include(TovraHeaderScan)

function(tovra_unity_build)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  tovra_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    tovra_sources_reaching(${target} "^(X11|xcb|gio|glib|libsecret)[/.-]" alone)
    if(alone)
      set_source_files_properties(${alone} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
