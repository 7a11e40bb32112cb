# Tests of the page builders and their templates.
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
