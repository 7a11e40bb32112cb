# korvel_add_resources(<target> RC <resource script> [VERSION <a.b.c.d>]
#                      [ICON <.ico file> <first image number>] [MANIFEST <template> <processor>])
# An object library that puts the resources of a resource script into every executable that
# links it: on Windows the script compiled by the resource compiler, with the include files
# and the manifest that gen_resources.py writes for it; on POSIX systems a table that
# gen_resources.py generates from the same script and files (with VERSION: and the version
# block; the icon is Windows' only).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KORVEL_RESOURCES_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/gen_resources.py)

function(korvel_add_resources target)
  cmake_parse_arguments(R "" "RC;VERSION" "ICON;MANIFEST" ${ARGN})
  get_filename_component(rc "${R_RC}" ABSOLUTE)
  if(WIN32)
    set(args windows)
  else()
    set(args posix)
  endif()
  list(APPEND args "${rc}" "${CMAKE_CURRENT_BINARY_DIR}")
  if(R_VERSION)
    list(APPEND args --version ${R_VERSION})
  endif()
  if(R_ICON AND WIN32)
    list(GET R_ICON 0 ico)
    list(GET R_ICON 1 firstImage)
    get_filename_component(ico "${ico}" ABSOLUTE)
    list(APPEND args --icon "${ico}" ${firstImage})
  endif()
  if(R_MANIFEST)
    list(GET R_MANIFEST 0 template)
    list(GET R_MANIFEST 1 processor)
    get_filename_component(template "${template}" ABSOLUTE)
    list(APPEND args --manifest "${template}" ${processor})
  endif()

  # The files the step reads and writes, as it names them; the script itself and every
  # file it reads are part of the configuration.
  foreach(kind inputs outputs)
    execute_process(
      COMMAND ${Python3_EXECUTABLE} ${KORVEL_RESOURCES_GENERATOR} ${args} --list ${kind}
      OUTPUT_VARIABLE ${kind} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${KORVEL_RESOURCES_GENERATOR} "${rc}")

  # (a Windows resource script may take nothing from the build)
  if(outputs)
    get_filename_component(base "${rc}" NAME)
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${Python3_EXECUTABLE} ${KORVEL_RESOURCES_GENERATOR} ${args}
      DEPENDS ${KORVEL_RESOURCES_GENERATOR} ${inputs}
      COMMENT "Generating the resources of ${base}"
      VERBATIM)
  endif()
  if(WIN32)
    get_filename_component(rcDir "${rc}" DIRECTORY)
    add_library(${target} OBJECT "${rc}" ${outputs})
    target_include_directories(${target} PRIVATE "${rcDir}" "${CMAKE_CURRENT_BINARY_DIR}")
    # the resource compiler reports no dependencies of its own
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${inputs};${outputs}")
  else()
    add_library(${target} OBJECT ${outputs})
    target_link_libraries(${target} PRIVATE korvel_web)
  endif()
endfunction()
