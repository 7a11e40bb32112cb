# korvel_add_resources(<target> RC <resource script> [VERSION <a.b.c.d>])
# An object library that puts the resources of a resource script into every executable that
# links it: on Windows the script compiled by the resource compiler, on POSIX systems a table
# generated from the same script and files (with VERSION: and the version block).
include(${CMAKE_CURRENT_LIST_DIR}/rc_entries.cmake)
set(KORVEL_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(korvel_add_resources target)
  cmake_parse_arguments(R "" "RC;VERSION" "" ${ARGN})
  get_filename_component(rc "${R_RC}" ABSOLUTE)
  get_filename_component(rcDir "${rc}" DIRECTORY)
  korvel_rc_entries("${rc}" entries)
  set(files)
  foreach(e IN LISTS entries)
    string(REPLACE "|" ";" f "${e}")
    list(GET f 2 path)
    list(APPEND files "${path}")
  endforeach()

  if(WIN32)
    add_library(${target} OBJECT "${rc}")
    target_include_directories(${target} PRIVATE "${rcDir}" "${CMAKE_CURRENT_BINARY_DIR}")
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${files};${ARGN_DEPENDS}")
  else()
    get_filename_component(base "${rc}" NAME_WE)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${base}_resources.cpp")
    set(args -DRC_FILE=${rc} -DOUT=${out})
    if(R_VERSION)
      list(APPEND args -DVERSION=${R_VERSION})
    endif()
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} ${args} -P ${KORVEL_RESOURCES_DIR}/embed_resources.cmake
      DEPENDS "${rc}" ${files} ${KORVEL_RESOURCES_DIR}/embed_resources.cmake
              ${KORVEL_RESOURCES_DIR}/rc_entries.cmake ${KORVEL_RESOURCES_DIR}/version.cmake
      COMMENT "Embedding the resources of ${base}.rc"
      VERBATIM)
    add_library(${target} OBJECT "${out}")
    target_link_libraries(${target} PRIVATE korvel_web)
  endif()
endfunction()
