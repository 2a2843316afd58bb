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

# drifter_add_gtest(target): one CTest entry per test case natively; one per program under
# Wine, where every start of a program costs a second.
function(drifter_add_gtest target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${DRIFTER_WINE_ENV}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
