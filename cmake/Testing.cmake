# GoogleTest: Debian's package for native builds, its sources (/usr/src/googletest) for the
# Windows cross build, whose tests then run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its sources are not ours to keep free of warnings.
  set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run)
  # The Wine prefix lives in the build folder; scripts/wine-run makes it on first use.
  set(DRIFTER_WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# drifter_add_gtest(target [prefix]): one CTest entry per test case natively, its name after
# `prefix` when given (so that one suite built twice keeps its names apart); one per program
# under Wine, where every start of a program costs a second.
function(drifter_add_gtest target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${DRIFTER_WINE_ENV}")
  elseif(ARGC GREATER 1)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARGV1}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# drifter_add_isolated_wine_test(name command...): a Windows program (or, with --script, a
# shell script) under Wine in a network and PID namespace of its own with loopback only, in a
# Wine prefix of its own whose wineserver starts inside the namespace: the wineserver makes
# every socket of a Wine program, and its desktop process keeps the display of the program
# that started it, so a server shared with the console tests of the build prefix would serve
# neither. The programs share that prefix, so they run one at a time.
function(drifter_add_isolated_wine_test name)
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-wine-isolated ${ARGN})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-isolated
                                           RESOURCE_LOCK wineprefix-isolated)
endfunction()

# drifter_add_fuzz_test(name [libFuzzer options...]): the fuzzer target `name` built with
# libFuzzer and the sanitizers, run by CTest for a short while (label fuzz) from the seeds in
# seeds/<name> beside the calling CMakeLists.txt; new inputs collect in fuzz-corpus/<name> of
# the build folder, faults in fuzz-artifacts/ (undefined behaviour is a fault too, not a
# message). scripts/fuzz NAME runs one without a limit.
set(DRIFTER_FUZZ_SECONDS 15 CACHE STRING "Run time of each fuzzer under CTest, in seconds")
function(drifter_add_fuzz_test name)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  set(artifacts ${CMAKE_BINARY_DIR}/fuzz-artifacts)
  file(MAKE_DIRECTORY ${corpus} ${artifacts})
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${DRIFTER_FUZZ_SECONDS} ${ARGN} -artifact_prefix=${artifacts}/${name}-
                   ${corpus} ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
