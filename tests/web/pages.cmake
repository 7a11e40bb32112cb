# Tests of the page builders and their templates.
# Until the template splitter is part of korvel_web these tests cannot link; skip them then.
get_target_property(korvel_web_sources korvel_web SOURCES)
if(NOT "text2tree.cpp" IN_LIST korvel_web_sources)
  message(STATUS "web_pages_tests: the template splitter is not built yet, skipped")
  return()
endif()
korvel_add_test(NAME web_pages_tests
  SOURCES
    pages_concurrency_test.cpp
    pages_big_digit_test.cpp
    pages_html_text_test.cpp
    pages_info_test.cpp
    pages_mobile_browser_test.cpp
    pages_priem_test.cpp
    pages_simple_test.cpp
    pages_templates_test.cpp
    pages_test_support.cpp
    pages_toolface_json_test.cpp
  LIBS korvel_web
  LABELS "web;tsan")
target_compile_definitions(web_pages_tests PRIVATE
  KORVEL_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
