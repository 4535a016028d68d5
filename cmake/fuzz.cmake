# libFuzzer targets over the code that reads outside input. Each is also a
# ctest case: a short bounded run from the committed seed corpus
# (tools/fuzz.sh runs the long campaign).
set(VARARUVIDO_FUZZ_SMOKE_SECONDS 4 CACHE STRING "Length of each fuzz target's ctest run")
set(VARARUVIDO_FUZZ_CORPUS ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus)

# MAX_LEN: the longest input worth trying, when the target reads no more
# than that (tools/fuzz.sh takes it from options/NAME as well).
function(add_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "MAX_LEN" "" ${ARGN})
  add_executable(fuzz_${name} tests/fuzz/${name}_fuzz.cpp ${FUZZ_UNPARSED_ARGUMENTS})
  target_link_libraries(fuzz_${name} PRIVATE core)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set(options)
  if(FUZZ_MAX_LEN)
    set(options -max_len=${FUZZ_MAX_LEN})
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/options/${name} "${options}\n")
  # From the seeds alone, in a work folder of its own made anew: the
  # campaign's corpus (corpus/NAME) would take longer to replay than the run.
  add_test(NAME ${VARARUVIDO_TEST_PREFIX}.${name}
    COMMAND sh -c "rm -rf \"\$4\" && exec \"\$@\"" fuzz-smoke ${CMAKE_SOURCE_DIR}/tools/fuzz-run.sh
      $<TARGET_FILE:fuzz_${name}> ${VARARUVIDO_FUZZ_CORPUS}/${name} ${CMAKE_BINARY_DIR}/smoke/${name}
      ${options} -max_total_time=${VARARUVIDO_FUZZ_SMOKE_SECONDS} -seed=1)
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
# zelkscan's --resume over any file; its seeds are logs zelkscan wrote
# (a whole scan, a stopped one with a cut record).
add_fuzz_target(resume MAX_LEN 8192)
target_link_libraries(fuzz_resume PRIVATE zelkscan_core)

# The analysis that zelkstat and the viewer share: each reads a few hundred
# bytes of choices (logs as runs of records, options, texts) at most.
foreach(name slow compare difference map report tables)
  add_fuzz_target(${name} MAX_LEN 512)
  target_link_libraries(fuzz_${name} PRIVATE analysis)
endforeach()
