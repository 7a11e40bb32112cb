# korvel_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One test executable is one ctest entry; under the Windows twin ctest runs it through Wine
# (CMAKE_CROSSCOMPILING_EMULATOR).
function(korvel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock korvel_warnings)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()

# Tests that create the hidden window "KorvelHTTP" or run the whole program share one lock:
# a second window of that name in another process would be taken for a running copy.
set(KORVEL_WINDOW_LOCK korvel_main_window)

# korvel_add_program_test(NAME name SCRIPT file.py TIMEOUT seconds LABELS ...)
# A Python test of the real KorvelHTTP executable (POSIX build), given the program's path;
# the Windows twin is run as a whole by the shell's extra suite.
function(korvel_add_program_test)
  cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT" "LABELS" ${ARGN})
  if(WIN32)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME ${T_NAME}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT} $<TARGET_FILE:KorvelHTTP>)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
    RESOURCE_LOCK ${KORVEL_WINDOW_LOCK})
endfunction()
