# Speed of the page builders over the real templates.
get_target_property(korvel_web_sources korvel_web SOURCES)
if(NOT "text2tree.cpp" IN_LIST korvel_web_sources)
  message(STATUS "web_pages_bench: the template splitter is not built yet, skipped")
  return()
endif()
add_executable(web_pages_bench pages_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/web/pages_test_support.cpp)
target_include_directories(web_pages_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/web)
target_compile_definitions(web_pages_bench PRIVATE
  KORVEL_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
target_link_libraries(web_pages_bench PRIVATE korvel_web benchmark::benchmark korvel_warnings)
