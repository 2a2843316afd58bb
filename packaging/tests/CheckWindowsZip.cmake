# cmake -DBUILD=folder -DSCRATCH=folder -DSOURCE=folder -DVERSION=x.y.z -DSTRIP=strip -DOBJDUMP=objdump
#       -DCC=c-compiler -DCXX=c++-compiler -DWINE_RUN=scripts/wine-run -P CheckWindowsZip.cmake
# Makes the Windows build's zip with CPack into SCRATCH and checks that it holds exactly what a
# player copies beside the engine, as loose files: the launcher, the two DLLs and the example
# map list, each the build's own, stripped; and the developer part in include/ and lib/. The
# stand-in engine must not be among them: unpacked in the engine's folder, it would replace
# the engine. A small C program, built as C and as C++ against nothing but the zip's headers
# and import libraries, then calls every function both DLLs export, under Wine.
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
string(REGEX MATCHALL "[^\n]*[^/\n](\n|$)" entries "${listing}")  # files, not folders
string(REPLACE "\n" "" entries "${entries}")
list(SORT entries)
set(loose Drifter_net.exe map_list.ltx qxHemisphere.dll qxProgressive.dll)
set(developer include/qxHemisphere.h include/qxProgressive.h lib/README.txt lib/libqxHemisphere.dll.a
              lib/libqxProgressive.dll.a lib/qxHemisphere.def lib/qxProgressive.def)
set(expected ${loose} ${developer})
list(SORT expected)
if(NOT rc EQUAL 0 OR NOT entries STREQUAL expected)
  message(FATAL_ERROR "${zip} holds [${entries}], expected [${expected}]")
endif()

# Each file is the build's own; the programs and DLLs as the build's copy stripped.
set(unpacked ${SCRATCH}/unpacked)
file(MAKE_DIRECTORY ${unpacked} ${SCRATCH}/stripped)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked})
set(originals
  Drifter_net.exe ${BUILD}/bin/Drifter_net.exe
  qxHemisphere.dll ${BUILD}/bin/qxHemisphere.dll
  qxProgressive.dll ${BUILD}/bin/qxProgressive.dll
  map_list.ltx ${SOURCE}/examples/map_list.ltx
  include/qxHemisphere.h ${SOURCE}/hemisphere/qxHemisphere.h
  include/qxProgressive.h ${SOURCE}/progressive/qxProgressive.h
  lib/README.txt ${SOURCE}/packaging/windows/README.txt
  lib/libqxHemisphere.dll.a ${BUILD}/lib/libqxHemisphere.dll.a
  lib/libqxProgressive.dll.a ${BUILD}/lib/libqxProgressive.dll.a
  lib/qxHemisphere.def ${SOURCE}/packaging/windows/qxHemisphere.def
  lib/qxProgressive.def ${SOURCE}/packaging/windows/qxProgressive.def)
while(originals)
  list(POP_FRONT originals entry original)
  if(entry MATCHES "\\.(exe|dll)$")
    # Stripping writes the time into the file's header: the contents of the sections, which
    # hold everything else, are compared.
    execute_process(COMMAND ${STRIP} -o ${SCRATCH}/stripped/${entry} ${original} RESULT_VARIABLE rc)
    execute_process(COMMAND ${OBJDUMP} -h ${entry} WORKING_DIRECTORY ${unpacked} OUTPUT_VARIABLE sections)
    if(NOT rc EQUAL 0 OR sections MATCHES "\\.debug_")
      message(FATAL_ERROR "${entry} in the zip is not stripped")
    endif()
    execute_process(COMMAND ${OBJDUMP} -s ${entry} WORKING_DIRECTORY ${unpacked} OUTPUT_VARIABLE shipped)
    execute_process(COMMAND ${OBJDUMP} -s ${entry} WORKING_DIRECTORY ${SCRATCH}/stripped OUTPUT_VARIABLE built)
    if(NOT shipped STREQUAL built OR shipped STREQUAL "")
      message(FATAL_ERROR "${entry} in the zip is not ${original}, stripped")
    endif()
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/${entry} ${original} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${entry} in the zip is not ${original}")
  endif()
endwhile()

# The consumer, linked against the zip's developer files only, run beside the zip's DLLs.
set(consumer ${SOURCE}/packaging/tests/consumer/consumer.c)
foreach(language c c++)
  set(program ${unpacked}/consumer-${language}.exe)
  set(compiler ${CC})
  if(language STREQUAL "c++")
    set(compiler ${CXX})
  endif()
  # The compiler's own run-time statically, as the project's programs have it, so that the
  # program needs no DLL but the two and the system's.
  execute_process(COMMAND ${compiler} -x ${language} -O1 -Wall -Werror -I${unpacked}/include ${consumer} -static
                          -Wl,-Bdynamic -L${unpacked}/lib -lqxProgressive -lqxHemisphere -Wl,-Bstatic -o ${program}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the consumer (${language}) does not build against the zip's files:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${BUILD}/wineprefix ${WINE_RUN} ${program}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the consumer (${language}) failed under Wine (exit ${rc}):\n${out}")
  endif()
  message(STATUS "consumer (${language}): ${out}")
endforeach()
message(STATUS "${zip}: ${entries}")
