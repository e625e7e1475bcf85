# Include walls between modules, checked at configure time like the no-Qt rule: a source
# that includes across a wall fails the configure step with the offending line.
#   engines (capture paste detect transforms import) never include vault/
#   plain modules never include controller/, ui/, app/ or platform/linux/
#   controller/ never includes ui/ or app/; ui/ never includes platform/linux/ or app/;
#   platform/linux/ never includes controller/, ui/ or app/
function(_tovra_check_wall dir pattern why)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} hits REGEX "^[ \t]*#[ \t]*include[ \t]+\"(${pattern})")
    if(hits)
      list(GET hits 0 first)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
      message(FATAL_ERROR "${rel}: ${why}: ${first}")
    endif()
  endforeach()
endfunction()

function(tovra_verify_walls)
  foreach(engine capture paste detect transforms import)
    _tovra_check_wall(${engine} "vault/" "engines never include the vault")
  endforeach()
  # platform/ includes platform/linux/, which is checked on its own below.
  foreach(plain core platform crypto database text vault capture paste detect transforms import)
    _tovra_check_wall(${plain} "controller/|ui/|app/" "plain modules stay below the controller")
  endforeach()
  _tovra_check_wall(controller "ui/|app/" "the controller never reaches the surfaces or the shell")
  _tovra_check_wall(ui "platform/linux/|app/" "surfaces see platform interfaces only")
  _tovra_check_wall(platform/linux "controller/|ui/|app/" "the Linux platform stays below the controller")
endfunction()
