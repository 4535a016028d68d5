# The platform-neutral code and its tests, built with the machine's compiler
# (sanitizers: see CMakeLists.txt).
add_executable(make_sample_log tools/make_sample_log.cpp)
target_link_libraries(make_sample_log PRIVATE sample_log)

set(ZELKSTAT_POSIX_SOURCES src/console/console_posix.cpp src/zelkstat/log_file_posix.cpp
  src/zelkstat/log_views.cpp src/zelkstat/log_fault_posix.cpp src/zelkstat/viewer_settings_posix.cpp
  src/zelkstat/process_memory_posix.cpp)
add_executable(zelkstat src/zelkstat/zelkstat_main.cpp ${ZELKSTAT_POSIX_SOURCES})
target_link_libraries(zelkstat PRIVATE zelkstat_core)

set(ZELKSCAN_POSIX_SOURCES src/console/console_posix.cpp src/zelkscan/block_device_posix.cpp
  src/zelkscan/disk_list_posix.cpp src/zelkscan/log_output_posix.cpp src/zelkscan/stop_request_posix.cpp
  src/zelkscan/sysfs_block.cpp)
add_executable(zelkscan src/zelkscan/zelkscan_main.cpp ${ZELKSCAN_POSIX_SOURCES})
target_link_libraries(zelkscan PRIVATE zelkscan_core)

if(BUILD_TESTING)
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  # The ThreadSanitizer tree runs only the tests of the parallel passes:
  # the chunk runner, the open pass and the background worker here,
  # zelkstat's commands below.
  if(VARARUVIDO_TSAN)
    add_executable(native_tests tests/native/parallel_chunks_test.cpp tests/native/open_pass_test.cpp
      tests/native/background_worker_test.cpp tests/native/block_search_test.cpp)
  else()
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
      tests/native/window_layout_test.cpp
      tests/native/frame_color_test.cpp
      tests/native/strip_columns_test.cpp
      tests/native/palette_tint_test.cpp
      tests/native/parallel_chunks_test.cpp
      tests/native/open_pass_test.cpp
      tests/native/background_worker_test.cpp
      tests/native/lba_input_test.cpp
      tests/native/recent_list_test.cpp
      tests/native/save_names_test.cpp
      tests/native/scan_request_test.cpp
      tests/native/log_growth_test.cpp
      tests/native/latency_plot_test.cpp
      tests/native/growing_tally_test.cpp)
  endif()
  target_link_libraries(native_tests PRIVATE core sample_log GTest::gtest_main)
  gtest_discover_tests(native_tests TEST_PREFIX "${VARARUVIDO_TEST_PREFIX}." PROPERTIES TIMEOUT 60)

  # zelkstat's commands in-process, with the real mmap reading.
  add_executable(zelkstat_tests
    tests/zelkstat/percentile_test.cpp
    tests/zelkstat/kept_blocks_test.cpp
    tests/zelkstat/code_pages_test.cpp
    tests/zelkstat/summary_test.cpp
    tests/zelkstat/block_scan_test.cpp
    tests/zelkstat/move_tally_test.cpp
    tests/zelkstat/apart_walk_test.cpp
    tests/zelkstat/slow_test.cpp
    tests/zelkstat/map_test.cpp
    tests/zelkstat/compare_test.cpp
    tests/zelkstat/scan_difference_test.cpp
    tests/zelkstat/bad_files_test.cpp
    tests/zelkstat/report_test.cpp
    tests/zelkstat/hostile_header_test.cpp
    tests/zelkstat/usage_test.cpp
    tests/zelkstat/parallel_pass_test.cpp
    tests/zelkstat/row_pieces_test.cpp
    tests/zelkstat/worse_ranges_test.cpp
    tests/zelkstat/log_exports_test.cpp
    tests/zelkstat/log_file_test.cpp
    tests/zelkstat/zones_test.cpp
    tests/zelkstat/zelkstat_fixture.cpp
    ${ZELKSTAT_POSIX_SOURCES})
  target_include_directories(zelkstat_tests PRIVATE tests/zelkstat /usr/include/stb)
  target_link_libraries(zelkstat_tests PRIVATE zelkstat_core sample_log GTest::gtest_main)
  gtest_discover_tests(zelkstat_tests TEST_PREFIX "${VARARUVIDO_TEST_PREFIX}.zelkstat." PROPERTIES TIMEOUT 120)

  # zelkscan's engine over a fake disk and a log in memory.
  if(NOT VARARUVIDO_TSAN)
    add_executable(zelkscan_tests
      tests/zelkscan/fake_disk.cpp
      tests/zelkscan/header_test.cpp
      tests/zelkscan/options_test.cpp
      tests/zelkscan/progress_test.cpp
      tests/zelkscan/resume_test.cpp
      tests/zelkscan/scan_test.cpp)
    target_link_libraries(zelkscan_tests PRIVATE zelkscan_core GTest::gtest_main)
    gtest_discover_tests(zelkscan_tests TEST_PREFIX "${VARARUVIDO_TEST_PREFIX}.zelkscan." PROPERTIES TIMEOUT 60)
    # The real program on loop devices over slow and failing media (root).
    add_test(NAME native.zelkscan.RealDevices
      COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkscan/real_devices_test.sh $<TARGET_FILE:zelkscan>)
    set_tests_properties(native.zelkscan.RealDevices PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
  endif()

  # The real program on a medium that fails and with outputs of every kind.
  if(NOT VARARUVIDO_TSAN)
    add_test(NAME native.zelkstat.FailingMedia COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkstat/failing_media_test.sh
      $<TARGET_FILE:zelkstat> $<TARGET_FILE:make_sample_log>)
    add_test(NAME native.zelkstat.OutputsAndStreams COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkstat/outputs_test.sh
      $<TARGET_FILE:zelkstat> $<TARGET_FILE:make_sample_log>)
    set_tests_properties(native.zelkstat.FailingMedia native.zelkstat.OutputsAndStreams PROPERTIES
      TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT FAILING_MEDIA_RUNS=3)
  endif()

  # The zones against a recount of the raw logs by another program.
  if(NOT VARARUVIDO_TSAN)
    add_test(NAME native.zelkstat.ZonesAgainstARecount
      COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/zelkstat/zones_recount_test.py $<TARGET_FILE:zelkstat> $<TARGET_FILE:make_sample_log>)
    set_tests_properties(native.zelkstat.ZonesAgainstARecount PROPERTIES TIMEOUT 120)
  endif()

  # The report in a real browser (headless Chromium).
  if(NOT VARARUVIDO_TSAN)
    add_test(NAME native.zelkstat.ReportInBrowser
      COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkstat/report_browser_test.sh $<TARGET_FILE:zelkstat> $<TARGET_FILE:make_sample_log>)
    set_tests_properties(native.zelkstat.ReportInBrowser PROPERTIES TIMEOUT 180)
  endif()
endif()

if(VARARUVIDO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(vararuvido_bench tools/bench/statistics_bench.cpp)
  target_link_libraries(vararuvido_bench PRIVATE core sample_log benchmark::benchmark)
  add_executable(open_pass_bench tools/bench/open_pass_bench.cpp)
  target_link_libraries(open_pass_bench PRIVATE core sample_log benchmark::benchmark)
  add_executable(zelkstat_bench tools/bench/zelkstat_bench.cpp)
  target_link_libraries(zelkstat_bench PRIVATE zelkstat_core sample_log benchmark::benchmark)
  add_executable(map_sum tools/bench/map_sum.cpp)
  target_link_libraries(map_sum PRIVATE core)
  add_executable(difference_bench tools/bench/difference_bench.cpp)
  target_link_libraries(difference_bench PRIVATE analysis sample_log benchmark::benchmark)
endif()
