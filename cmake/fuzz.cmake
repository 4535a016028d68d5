# libFuzzer targets over the code that reads outside input. Each is also a
# ctest case: a short bounded run from the committed seed corpus
# (tools/fuzz.sh runs the long campaign).
set(VARARUVIDO_FUZZ_SMOKE_SECONDS 4 CACHE STRING "Length of each fuzz target's ctest run")
set(VARARUVIDO_FUZZ_CORPUS ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus)

function(add_fuzz_target name)
  add_executable(fuzz_${name} tests/fuzz/${name}_fuzz.cpp ${ARGN})
  target_link_libraries(fuzz_${name} PRIVATE vararuvido_core)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/fuzz-run.sh $<TARGET_FILE:fuzz_${name}>
      ${VARARUVIDO_FUZZ_CORPUS}/${name} ${CMAKE_BINARY_DIR}/corpus/${name}
      -max_total_time=${VARARUVIDO_FUZZ_SMOKE_SECONDS} -seed=1)
  set_tests_properties(${VARARUVIDO_TEST_PREFIX}.${name} PROPERTIES
    TIMEOUT 120)
endfunction()

add_fuzz_target(log)
add_fuzz_target(categories)
add_fuzz_target(layout)
add_fuzz_target(strip)
add_fuzz_target(setup)
add_fuzz_target(header)
target_link_libraries(fuzz_header PRIVATE zelkstat_core)

# The analysis that zelkstat and the viewer share.
foreach(name slow compare difference map report tables)
  add_fuzz_target(${name})
  target_link_libraries(fuzz_${name} PRIVATE log_analysis)
endforeach()
