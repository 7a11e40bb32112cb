# How the project's tests are registered with ctest. Labels: unit, e2e, fuzz, browser, wine,
# win32-checks; tsan marks the tests that the ThreadSanitizer build runs.
#
# On POSIX systems a test that starts the program or creates its window runs behind
# tests/support/private_network.sh (PRIVATE_NETWORK), in a network namespace of its own: its
# ports and the single-instance mark then never meet another copy of the program. Under Wine
# each run of the test command has a prefix of its own, whose windows no other prefix sees;
# within it every test shares one desktop, where the window of one would be the running copy
# that another finds, so those tests take the prefix's window lock one at a time.
set(KORVEL_PRIVATE_NETWORK ${PROJECT_SOURCE_DIR}/tests/support/private_network.sh)

# The launcher in front of a test's command, when the test asks for it on this platform.
function(korvel_test_launcher out private)
  if(private AND NOT WIN32)
    set(${out} ${KORVEL_PRIVATE_NETWORK} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(korvel_test_properties name timeout labels private)
  if(NOT timeout)
    set(timeout 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}"
    ENVIRONMENT "KORVEL_PRIVATE_NETWORK_NOTE=${PROJECT_BINARY_DIR}/private_network_note")
  if(private AND WIN32)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK korvel_wine_desktop)
  endif()
endfunction()

# korvel_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [PRIVATE_NETWORK])
# One GoogleTest executable is one ctest entry; under the Windows twin ctest runs it through
# Wine (CMAKE_CROSSCOMPILING_EMULATOR).
function(korvel_add_test)
  cmake_parse_arguments(T "PRIVATE_NETWORK" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock korvel_platform)
  korvel_test_launcher(launcher "${T_PRIVATE_NETWORK}")
  if(launcher)
    add_test(NAME ${T_NAME} COMMAND ${launcher} $<TARGET_FILE:${T_NAME}> --gtest_color=no)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  endif()
  korvel_test_properties(${T_NAME} "${T_TIMEOUT}" "unit;${T_LABELS}" "${T_PRIVATE_NETWORK}")
endfunction()

# korvel_add_suite(NAME name COMMAND ... [LABELS ...] [TIMEOUT s] [PRIVATE_NETWORK])
# Any other suite: a Python test of the real program, the browser tests, a bounded fuzz run,
# the checks of the 32-bit executable.
function(korvel_add_suite)
  cmake_parse_arguments(T "PRIVATE_NETWORK" "NAME;TIMEOUT" "COMMAND;LABELS" ${ARGN})
  korvel_test_launcher(launcher "${T_PRIVATE_NETWORK}")
  add_test(NAME ${T_NAME} COMMAND ${launcher} ${T_COMMAND})
  korvel_test_properties(${T_NAME} "${T_TIMEOUT}" "${T_LABELS}" "${T_PRIVATE_NETWORK}")
endfunction()

# korvel_add_program_test(NAME name SCRIPT file.py [ARGS ...] TIMEOUT s LABELS ...)
# A Python test of the real KorvelHTTP (POSIX build), given the program's path and ARGS, in a
# private network.
function(korvel_add_program_test)
  cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT" "ARGS;LABELS" ${ARGN})
  if(WIN32)
    return()
  endif()
  korvel_add_suite(NAME ${T_NAME} PRIVATE_NETWORK TIMEOUT ${T_TIMEOUT} LABELS e2e ${T_LABELS}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT}
      $<TARGET_FILE:KorvelHTTP> ${T_ARGS})
endfunction()

# korvel_add_fuzz_run(target SECONDS s DICT file [SEEDS folder])
# A bounded libFuzzer run of `target` as a ctest entry: it fails on any finding. The corpus
# grows in the build tree, from the seeds folder.
set(KORVEL_FUZZ_SECONDS_SCALE 1 CACHE STRING "Factor for the fuzz runs' time (1 = as set)")
function(korvel_add_fuzz_run target)
  cmake_parse_arguments(F "" "SECONDS;DICT;SEEDS" "" ${ARGN})
  math(EXPR seconds "${F_SECONDS} * ${KORVEL_FUZZ_SECONDS_SCALE}")
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${target})
  file(MAKE_DIRECTORY ${corpus})
  math(EXPR timeout "${seconds} + 120")
  korvel_add_suite(NAME ${target}_run TIMEOUT ${timeout} LABELS fuzz
    COMMAND $<TARGET_FILE:${target}> -max_total_time=${seconds} -dict=${F_DICT} -timeout=10
      -rss_limit_mb=2048 -print_final_stats=1
      -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${target}- ${corpus} ${F_SEEDS})
endfunction()
