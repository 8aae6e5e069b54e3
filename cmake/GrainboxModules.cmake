# Which headers each module may include, made a fact of the build: a target of module M is
# compiled with one include folder, build/module-headers/M, that holds links to exactly the parts of
# src/ that M may use. Any other project header is "No such file" there. No target exports src/
# as a whole, so a dependency cannot widen what its users see.
#
# Each entry is a path below src/: a module folder, or one header of it. Whether a module may use
# Qt follows from the folder: src/world, src/storage, src/clip, src/app and the update's core never
# link Qt, so no Qt header is on their include path; src/ui and src/update/qt do.
# ARCHITECTURE.md explains the rules; change them here and there together.
# The program's logic (app) stands above the update and may use these headers of its core; the
# update never includes app: the message boxes' interface it shares with the Shell is its own.
set(GRAINBOX_UPDATE_CORE_HEADERS update/executable_swap.h update/message_box.h
    update/package_managed.h update/signature.h update/update_config.h update/update_protocol.h)
set(GRAINBOX_MAY_INCLUDE_world world)
set(GRAINBOX_MAY_INCLUDE_storage storage world)
set(GRAINBOX_MAY_INCLUDE_update ${GRAINBOX_UPDATE_CORE_HEADERS} storage/ini_file.h
    storage/write_result.h storage/number_text.h storage/bounded_read.h world/rounding.h)
set(GRAINBOX_MAY_INCLUDE_update_qt update storage/ini_file.h storage/write_result.h
    storage/number_text.h world/rounding.h)
# The clips see their own headers and the file primitives they write with.
set(GRAINBOX_MAY_INCLUDE_clip clip storage/file_io.h storage/bounded_read.h storage/write_result.h)
set(GRAINBOX_MAY_INCLUDE_app app ${GRAINBOX_UPDATE_CORE_HEADERS} clip storage world)
# The thread hand-off sees its own two headers and nothing else of the project.
set(GRAINBOX_MAY_INCLUDE_handoff app/handoff)
set(GRAINBOX_MAY_INCLUDE_ui ui update app clip storage world)
# Who sees app sees the update's header that app/shell.h includes.
set(GRAINBOX_MAY_INCLUDE_tools world storage app update/message_box.h clip)
set(GRAINBOX_MAY_INCLUDE_tests world storage app update ui clip)
set(GRAINBOX_MAY_INCLUDE_bench world storage app update/message_box.h ui clip)

# The links are made afresh at every configure, so a rule taken out leaves no link behind.
file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/module-headers)

# grainbox_module_headers(TARGET MODULE): TARGET belongs to MODULE and sees only what MODULE may
# include (tests and bench also see the tests/ folder: the oracle and the shared test helpers).
function(grainbox_module_headers target module)
  if(NOT DEFINED GRAINBOX_MAY_INCLUDE_${module})
    message(FATAL_ERROR "grainbox_module_headers: no include rule for module '${module}'")
  endif()
  set(view ${PROJECT_BINARY_DIR}/module-headers/${module})
  foreach(entry ${GRAINBOX_MAY_INCLUDE_${module}})
    set(source ${PROJECT_SOURCE_DIR}/src/${entry})
    if(NOT EXISTS ${source})
      continue()  # a module not written yet
    endif()
    get_filename_component(parent ${view}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${view}/${entry})
      file(CREATE_LINK ${source} ${view}/${entry} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
  if(module STREQUAL "tests" OR module STREQUAL "bench")
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endif()
endfunction()
