# cmake -DBUILD=folder -DSCRATCH=folder -DSOURCE=folder -DVERSION=x.y.z -P CheckWindowsZip.cmake
# Makes the Windows build's zip with CPack into SCRATCH and checks that it holds exactly what a
# player copies beside the engine, as loose files: the launcher, the two DLLs and the example
# map list, each the build's own. The stand-in engine must not be among them: unpacked in the
# engine's folder, it would replace the engine.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackConfig.cmake -B ${SCRATCH}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

set(zip ${SCRATCH}/Drifter_net-${VERSION}-win32.zip)
file(GLOB made RELATIVE ${SCRATCH} ${SCRATCH}/*.zip)
if(NOT made STREQUAL "Drifter_net-${VERSION}-win32.zip")
  message(FATAL_ERROR "cpack made [${made}], expected Drifter_net-${VERSION}-win32.zip")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
string(REGEX MATCHALL "[^\n]+" entries "${listing}")
list(SORT entries)
set(expected Drifter_net.exe map_list.ltx qxHemisphere.dll qxProgressive.dll)
if(NOT rc EQUAL 0 OR NOT entries STREQUAL expected)
  message(FATAL_ERROR "${zip} holds [${entries}], expected [${expected}]")
endif()

file(MAKE_DIRECTORY ${SCRATCH}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${SCRATCH}/unpacked)
foreach(entry IN LISTS expected)
  set(original ${BUILD}/bin/${entry})
  if(entry STREQUAL "map_list.ltx")
    set(original ${SOURCE}/examples/map_list.ltx)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/unpacked/${entry} ${original}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${entry} in the zip is not ${original}")
  endif()
endforeach()
message(STATUS "${zip}: ${entries}")
