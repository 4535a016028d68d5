# The Windows program, its in-process tests and its end-to-end tests.
enable_language(RC)

# Self-contained: the runtime is linked in, only system DLLs are imported.
# No link time in the image, so that two builds of one commit are the same bytes.
set(VARARUVIDO_STATIC_LINK -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Up to about 1.9 GB of views instead of 0.6 GB; 64-bit images have it anyway.
  list(APPEND VARARUVIDO_STATIC_LINK -Wl,--large-address-aware)
endif()

add_executable(vararuvido WIN32 src/viewer/viewer_main.cpp $<TARGET_OBJECTS:vararuvido_res>)
target_link_libraries(vararuvido PRIVATE viewer)
target_link_options(vararuvido PRIVATE ${VARARUVIDO_STATIC_LINK})

# zelkstat.exe: a console program, self-contained like the viewer.
add_executable(zelkstat src/zelkstat/zelkstat_main.cpp src/console/console_win.cpp
  src/zelkstat/log_file_win.cpp src/zelkstat/log_fault_win.cpp
  src/zelkstat/viewer_settings_win.cpp src/zelkstat/process_memory_win.cpp $<TARGET_OBJECTS:zelkstat_res>)
target_link_libraries(zelkstat PRIVATE zelkstat_core win32_wrappers shell32)
target_link_options(zelkstat PRIVATE ${VARARUVIDO_STATIC_LINK})

# zelkscan.exe's ends towards Windows: the device, the disk list, the log it
# writes and the stop request (objects: the engine calls them, they call its texts).
add_library(zelkscan_win OBJECT src/zelkscan/block_device_win.cpp src/zelkscan/disk_list_win.cpp
  src/zelkscan/log_output_win.cpp
  src/zelkscan/stop_request_win.cpp)
target_link_libraries(zelkscan_win PUBLIC zelkscan_core win32_wrappers)

# zelkscan.exe: the console scanner, self-contained like zelkstat.exe.
add_executable(zelkscan src/zelkscan/zelkscan_main.cpp src/console/console_win.cpp $<TARGET_OBJECTS:zelkscan_res>)
target_link_libraries(zelkscan PRIVATE zelkscan_win shell32)
target_link_options(zelkscan PRIVATE ${VARARUVIDO_STATIC_LINK})

# The sample-log writer as a Windows program too: a log to try the viewer on.
add_executable(make_sample_log tools/make_sample_log.cpp)
target_link_libraries(make_sample_log PRIVATE sample_log)
target_link_options(make_sample_log PRIVATE ${VARARUVIDO_STATIC_LINK})

if(BUILD_TESTING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)

  add_library(test_support STATIC tests/support/test_support.cpp tests/e2e/exe_driver.cpp)
  target_include_directories(test_support PUBLIC tests/support tests/e2e)
  target_link_libraries(test_support PUBLIC viewer)

  # Modal windows driven from a timer; failures are reported to GoogleTest.
  add_library(modal_steps STATIC tests/support/modal_steps.cpp)
  target_include_directories(modal_steps PUBLIC tests/support)
  target_link_libraries(modal_steps PUBLIC GTest::gtest)

  # A test program run under Wine; discovery runs there too, at test time.
  function(add_wine_tests target)
    cmake_parse_arguments(ARG "" "" "SOURCES;PROPERTIES" ${ARGN})
    add_executable(${target} ${ARG_SOURCES} tests/win32/viewer_values.cpp $<TARGET_OBJECTS:vararuvido_res>)
    target_link_libraries(${target} PRIVATE viewer test_support modal_steps sample_log GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/win32)
    target_link_options(${target} PRIVATE ${VARARUVIDO_STATIC_LINK})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      TEST_PREFIX "${VARARUVIDO_TEST_PREFIX}."
      PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
  endfunction()

  add_wine_tests(win32_tests SOURCES
    tests/win32/mapped_file_test.cpp
    tests/win32/log_pass_test.cpp
    tests/win32/log_follower_test.cpp
    tests/win32/sys_error_test.cpp
    tests/win32/atomic_file_test.cpp
    tests/win32/category_resources_test.cpp
    tests/win32/shared_resources_test.cpp)

  # The about and terms dialogs, opened modally and driven from a timer. The
  # about box's tests change the system's face colour, which repaints every
  # window: they take the display as the pixel-reading tests do.
  add_wine_tests(dialog_tests SOURCES
    tests/win32/control_fixture.cpp
    tests/win32/info_dialog_steps.cpp
    tests/win32/about_dialog_test.cpp
    tests/win32/terms_dialog_test.cpp
    tests/win32/save_test.cpp
    PROPERTIES RESOURCE_LOCK display)

  # Every program of the prefix shares one HKCU: tests that touch the
  # registry take turns. They also show windows and modal dialogs, so the one
  # lock they hold is the display's (a list of locks does not survive the
  # discovery's property passing).
  add_wine_tests(registry_tests SOURCES tests/win32/config_test.cpp tests/win32/message_loop_test.cpp
    tests/win32/main_window_test.cpp
    PROPERTIES RESOURCE_LOCK display)

  # Real windows of the program's own controls, read back pixel by pixel and
  # clicked with real input: one at a time on the display, so that no other
  # test's window covers them.
  add_wine_tests(controls_tests SOURCES
    tests/win32/control_fixture.cpp
    tests/win32/color_box_test.cpp
    tests/win32/window_classes_test.cpp
    tests/win32/dib8_picture_test.cpp
    tests/win32/block_map_view_test.cpp
    tests/win32/strip_view_test.cpp
    tests/win32/latency_graph_test.cpp
    PROPERTIES RESOURCE_LOCK display)

  # The settings dialog, modal, with its error boxes and the colour chooser.
  # Its windows come up in the middle of the screen: it takes the display too.
  add_wine_tests(setup_tests SOURCES tests/win32/setup_dialog_test.cpp tests/win32/setup_steps.cpp
    PROPERTIES RESOURCE_LOCK display)

  # zelkscan.exe's system ends, in process.
  add_wine_tests(zelkscan_win_tests SOURCES tests/zelkscan/win_backends_test.cpp)
  target_link_libraries(zelkscan_win_tests PRIVATE zelkscan_win)

  # The version blocks and manifests of the built vararuvido.exe, zelkstat.exe and zelkscan.exe.
  add_wine_tests(version_tests SOURCES tests/win32/version_resource_test.cpp
    PROPERTIES ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  target_link_libraries(version_tests PRIVATE version)
  target_link_libraries(version_tests PRIVATE resources)
  add_dependencies(version_tests vararuvido zelkstat zelkscan)

  # The registry, and real pointer and key input: the display is theirs while they run.
  add_wine_tests(e2e_tests SOURCES tests/e2e/startup_test.cpp tests/e2e/main_window_e2e_test.cpp
    tests/e2e/dialogs_e2e_test.cpp
    PROPERTIES RESOURCE_LOCK display ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  add_dependencies(e2e_tests vararuvido fake_riched32)

  # A DLL of a system name beside a copy of the program, which must not load it.
  add_library(fake_riched32 SHARED tests/e2e/fake_riched32.cpp)
  set_target_properties(fake_riched32 PROPERTIES PREFIX "" OUTPUT_NAME riched32
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fake-dll)
  target_link_options(fake_riched32 PRIVATE ${VARARUVIDO_STATIC_LINK})
  target_compile_definitions(e2e_tests PRIVATE FAKE_RICHED32_DLL="$<TARGET_FILE:fake_riched32>")

  # The saves, Go to LBA, copy and the recent logs by hand; the saved files
  # against those of zelkstat.exe, built beside the viewer.
  add_wine_tests(actions_e2e_tests SOURCES tests/e2e/actions_e2e_test.cpp
    PROPERTIES RESOURCE_LOCK display TIMEOUT 240 ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  add_dependencies(actions_e2e_tests vararuvido zelkstat)

  # Who owns each GDI object, over many replacements (windows on the display: take turns).
  add_wine_tests(ownership_tests SOURCES tests/win32/control_fixture.cpp tests/win32/setup_steps.cpp
    tests/win32/info_dialog_steps.cpp tests/win32/ownership_test.cpp PROPERTIES RESOURCE_LOCK display)

  # The driver's hostile files and its soak (tools/soak.sh).
  add_library(e2e_driver STATIC tests/e2e/soak.cpp tests/e2e/hostile_files.cpp)
  target_link_libraries(e2e_driver PUBLIC test_support sample_log psapi)

  # The real program on a slow and a failing FUSE medium, and a file shrunk while shown.
  add_wine_tests(slow_media_tests SOURCES tests/e2e/slow_media_test.cpp
    PROPERTIES RESOURCE_LOCK display ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  target_compile_definitions(slow_media_tests PRIVATE SLOW_MOUNT_SCRIPT="${CMAKE_SOURCE_DIR}/tools/slow_mount.py")
  add_dependencies(slow_media_tests vararuvido)

  # The real program on a medium whose files fail as their names say (tools/failing_mount.py).
  add_wine_tests(failing_media_tests SOURCES tests/e2e/failing_media_test.cpp
    PROPERTIES RESOURCE_LOCK display TIMEOUT 300 ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  target_compile_definitions(failing_media_tests PRIVATE FAILING_MOUNT_SCRIPT="${CMAKE_SOURCE_DIR}/tools/failing_mount.py")
  add_dependencies(failing_media_tests vararuvido)

  # A disk scan started, stopped and continued from the real program, on a
  # loop device under a drive letter (root; skips where there are none).
  add_wine_tests(scan_e2e_tests SOURCES tests/e2e/scan_dialog_e2e_test.cpp
    PROPERTIES RESOURCE_LOCK display TIMEOUT 240 ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  target_compile_definitions(scan_e2e_tests PRIVATE SCAN_RIG_SCRIPT="${CMAKE_SOURCE_DIR}/tools/scan_rig.py")
  add_dependencies(scan_e2e_tests vararuvido zelkscan)

  # Damaged files and awkward paths through the real program.
  add_wine_tests(hostile_tests SOURCES tests/e2e/hostile_files_test.cpp
    PROPERTIES RESOURCE_LOCK display ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  target_link_libraries(hostile_tests PRIVATE e2e_driver)
  add_dependencies(hostile_tests vararuvido)

  # A short soak as a test (tools/soak.sh runs the long one through vdriver).
  add_wine_tests(soak_tests SOURCES tests/e2e/soak_test.cpp
    PROPERTIES RESOURCE_LOCK display TIMEOUT 300 ENVIRONMENT "VARARUVIDO_EXE=$<TARGET_FILE:vararuvido>")
  target_link_libraries(soak_tests PRIVATE e2e_driver)
  add_dependencies(soak_tests vararuvido)

  # The layouts at 96, 144 and 192 DPI, each in a run of its own in a prefix
  # whose DPI the script sets (the system DPI is fixed while Wine runs), on a
  # display of its own.
  add_executable(dpi_layout_tests tests/win32/dpi_layout_test.cpp tests/win32/viewer_values.cpp
    $<TARGET_OBJECTS:vararuvido_res>)
  target_include_directories(dpi_layout_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/win32)
  target_link_libraries(dpi_layout_tests PRIVATE viewer test_support modal_steps GTest::gtest_main)
  target_link_options(dpi_layout_tests PRIVATE ${VARARUVIDO_STATIC_LINK})
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.dpi.LayoutAt96To192
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/dpi_layout_test.sh $<TARGET_FILE:dpi_layout_tests>)
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.dpi.LayoutAt96To192 PROPERTIES TIMEOUT 300)

  # The window sized, maximized and restarted by real input, on a large
  # display and in a prefix of its own.
  add_executable(window_e2e_tests tests/e2e/window_size_e2e_test.cpp)
  target_link_libraries(window_e2e_tests PRIVATE test_support sample_log GTest::gtest_main)
  target_link_options(window_e2e_tests PRIVATE ${VARARUVIDO_STATIC_LINK})
  add_dependencies(window_e2e_tests vararuvido)
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.e2e.WindowSizeByHand
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/window_size_test.sh $<TARGET_FILE:window_e2e_tests> $<TARGET_FILE:vararuvido>)
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.e2e.WindowSizeByHand PROPERTIES TIMEOUT 300)

  # The settings dialog shown and accepted for a screenshot (tools/setup-shot.sh).
  add_executable(setup_shot tests/win32/setup_shot.cpp tests/win32/setup_steps.cpp tests/win32/viewer_values.cpp
    $<TARGET_OBJECTS:vararuvido_res>)
  target_include_directories(setup_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/win32)
  target_link_libraries(setup_shot PRIVATE viewer test_support modal_steps GTest::gtest_main)
  target_link_options(setup_shot PRIVATE ${VARARUVIDO_STATIC_LINK})

  # zelkstat.exe beside the native build of the same tree root (tools/build.sh
  # makes both); it reads the viewer's key, so it takes its turn with the others.
  set(ZELKSTAT_NATIVE_TREE ${CMAKE_BINARY_DIR}/../native CACHE PATH "The native build tree, for zelkstat's Wine test")
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.zelkstat.AgainstTheNativeBuild
    COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkstat/wine_test.sh $<TARGET_FILE:zelkstat>
      ${ZELKSTAT_NATIVE_TREE}/zelkstat ${ZELKSTAT_NATIVE_TREE}/make_sample_log)
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.zelkstat.AgainstTheNativeBuild PROPERTIES TIMEOUT 180 RESOURCE_LOCK display)
  # zelkstat.exe on a medium that fails and with outputs of every kind; the
  # system's texts of its reasons come from a helper.
  add_executable(system_text tests/zelkstat/system_text.cpp)
  target_link_libraries(system_text PRIVATE win32_wrappers)
  target_link_options(system_text PRIVATE ${VARARUVIDO_STATIC_LINK})
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.zelkstat.FailingMedia COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkstat/failing_media_test.sh
    $<TARGET_FILE:zelkstat> ${ZELKSTAT_NATIVE_TREE}/make_sample_log)
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.zelkstat.OutputsAndStreams COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkstat/outputs_test.sh
    $<TARGET_FILE:zelkstat> ${ZELKSTAT_NATIVE_TREE}/make_sample_log)
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.zelkstat.FailingMedia ${VARARUVIDO_TEST_PREFIX}.zelkstat.OutputsAndStreams
    PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT FAILING_MEDIA_RUNS=3)

  # zelkscan.exe on loop devices under drive letters of the prefix (root;
  # skips where there are none), read by zelkstat.exe.
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.zelkscan.RealDevices COMMAND ${CMAKE_SOURCE_DIR}/tests/zelkscan/wine_scan_test.sh
    $<TARGET_FILE:zelkscan> $<TARGET_FILE:zelkstat> $<TARGET_FILE:system_text>)
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.zelkscan.RealDevices PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)

  # The installer and the archive (tools/package.sh, which test.sh runs before
  # the tests), once, from the 64-bit tree: each case in a Wine prefix and on a
  # display of its own.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PACKAGE_DIST ${CMAKE_BINARY_DIR}/../dist CACHE PATH "The folder of the release files the package tests check")
    set(PACKAGE_STAGE ${CMAKE_BINARY_DIR}/../package-stage CACHE PATH "The builds tools/package.sh packed")
    foreach(case per-user all-users 32-bit archive)
      set(name ${VARARUVIDO_TEST_PREFIX}.package.${case})
      add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${case}
        ${PACKAGE_DIST} ${PACKAGE_STAGE} $<TARGET_FILE:vdriver> ${ZELKSTAT_NATIVE_TREE}/make_sample_log)
      set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endforeach()
  endif()

  # Two builds from two folders give the same bytes (of a small program here;
  # tools/repro-check.sh compares the real exes and the packages).
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.reproducible.TwoFoldersOneExe
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/reproducible_test.sh ${CMAKE_TOOLCHAIN_FILE})
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.reproducible.TwoFoldersOneExe PROPERTIES TIMEOUT 300)
  # The difference view through the real program and real input.
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.e2e.DifferenceView
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/difference_view_test.sh $<TARGET_FILE:vararuvido>
      ${ZELKSTAT_NATIVE_TREE}/make_sample_log)
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.e2e.DifferenceView PROPERTIES TIMEOUT 180 RESOURCE_LOCK display)

  # A log that grows while the viewer shows it: written by a Linux helper, by
  # a Win32 program that holds it open for writing, and by the native zelkscan.
  add_executable(log_writer tests/win32/log_writer.cpp)
  target_link_options(log_writer PRIVATE ${VARARUVIDO_STATIC_LINK})
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.e2e.GrowingLog
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/growing_log_test.sh $<TARGET_FILE:vararuvido> $<TARGET_FILE:vdriver>
      $<TARGET_FILE:log_writer> ${ZELKSTAT_NATIVE_TREE})
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.e2e.GrowingLog PROPERTIES TIMEOUT 300 RESOURCE_LOCK display
    SKIP_RETURN_CODE 77)

  # The same driver as a command for scripts (run.sh's screenshot, reading the settings).
  add_executable(vdriver tests/e2e/vdriver.cpp)
  target_link_libraries(vdriver PRIVATE test_support e2e_driver)
  target_link_options(vdriver PRIVATE ${VARARUVIDO_STATIC_LINK})

  # The real program following a growing log, timed from outside (tools/bench.sh runs it).
  add_executable(follow_bench tools/bench/follow_bench.cpp)
  target_link_libraries(follow_bench PRIVATE test_support sample_log)
  target_link_options(follow_bench PRIVATE ${VARARUVIDO_STATIC_LINK})
  add_dependencies(follow_bench vararuvido)

  # Start-up and repaint of the real program, timed from outside (tools/bench.sh runs it).
  add_executable(start_bench tools/bench/start_bench.cpp)
  target_link_libraries(start_bench PRIVATE test_support)
  target_link_options(start_bench PRIVATE ${VARARUVIDO_STATIC_LINK})
  add_dependencies(start_bench vararuvido)
endif()

# Opening a large log with the real code, timed (tools/bench.sh runs it).
add_executable(open_bench tools/bench/open_bench.cpp)
target_link_libraries(open_bench PRIVATE viewer)
target_link_options(open_bench PRIVATE ${VARARUVIDO_STATIC_LINK})

# A full repaint of the block map, timed (tools/bench.sh runs it).
add_executable(paint_bench tools/bench/paint_bench.cpp $<TARGET_OBJECTS:vararuvido_res>)
target_link_libraries(paint_bench PRIVATE viewer sample_log)
target_link_options(paint_bench PRIVATE ${VARARUVIDO_STATIC_LINK})

# The controls in one window, for tools/controls_screenshot.sh.
add_executable(controls_showcase tools/controls_showcase.cpp $<TARGET_OBJECTS:vararuvido_res>)
target_link_libraries(controls_showcase PRIVATE viewer sample_log)
target_link_options(controls_showcase PRIVATE ${VARARUVIDO_STATIC_LINK})
