# The platform-neutral code and its tests, built with the machine's compiler
# (sanitizers: see CMakeLists.txt).
add_executable(make_sample_log tools/make_sample_log.cpp)
target_link_libraries(make_sample_log PRIVATE sample_log)

if(BUILD_TESTING)
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  add_executable(native_tests
    tests/native/categories_test.cpp
    tests/native/errors_test.cpp
    tests/native/scan_log_test.cpp
    tests/native/main_window_text_test.cpp
    tests/native/block_size_test.cpp
    tests/native/setup_rules_test.cpp
    tests/native/sample_log_test.cpp
    tests/native/time_tally_test.cpp
    tests/native/block_search_test.cpp
    tests/native/view_layout_test.cpp
    tests/native/strip_columns_test.cpp
    tests/native/palette_tint_test.cpp)
  target_link_libraries(native_tests PRIVATE vararuvido_core sample_log GTest::gtest_main)
  gtest_discover_tests(native_tests TEST_PREFIX "native." PROPERTIES TIMEOUT 60)
endif()

if(VARARUVIDO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(vararuvido_bench tools/bench/statistics_bench.cpp)
  target_link_libraries(vararuvido_bench PRIVATE vararuvido_core sample_log benchmark::benchmark)
endif()
