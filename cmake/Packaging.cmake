# Packages, made by `cpack` in a build folder from the install components (cmake/Install.cmake):
#   Linux    Debian packages: drifter-net (Drifter_net and drifter-scan), libqxprogressive1 and
#            libqxhemisphere1 (the shared libraries), libqx-dev (headers, CMake packages and
#            pkg-config files of both);
#   Windows  Drifter_net-VERSION-win32.zip with Drifter_net.exe, the two DLLs and the example
#            map list, to unpack into the engine's folder, and the developer files in
#            include/ and lib/; the programs and DLLs stripped.
# The stand-in engine is in none of them.
if(BUILD_TESTING)
  add_subdirectory(packaging/tests)
endif()

set(CPACK_PACKAGE_NAME drifter)
set(CPACK_PACKAGE_VENDOR "The Drifter developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Drifter_net-${PROJECT_VERSION}-win32)
  # Loose files: unpacked in the engine's folder, they land beside the engine.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT ${DRIFTER_PACKAGE_MAINTAINER})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL launcher qxprogressive qxhemisphere dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from what the programs and libraries link (the launcher's wxWidgets, everyone's
# C and C++ runtime); the library packages' shlibs files give the packages built against them
# their dependency in turn.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")  # the interface only grows within a SONAME
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${DRIFTER_PACKAGE_${component}})
endforeach()

# Section net, not games: Debian keeps that section for programs in /usr/games, and the
# launcher is not the game but its network front end.
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_SECTION net)
# The engine is a Windows program, which the launcher starts through wine; only recommended,
# since a native engine needs no wine.
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_RECOMMENDS wine)
set(CPACK_DEBIAN_LAUNCHER_DESCRIPTION "launcher for the engine's local-network multiplayer games
Drifter_net hosts a game on the local network, or finds the games that run
there and joins one, by starting the engine (qx_3da.exe) with the right
command line. drifter-scan lists the servers on the local network from a
terminal.")

# A library package rebuilds the loader cache by dpkg's trigger.
set(CPACK_DEBIAN_QXPROGRESSIVE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QXPROGRESSIVE_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_QXPROGRESSIVE_DESCRIPTION "progressive meshes by repeated half-edge collapse
qxProgressive turns an indexed triangle mesh into a progressive mesh: it orders
the vertices by the cheapest half-edge collapse and returns the vertex
permutation, the vertex-split records and the index positions each split
rewrites.")

set(CPACK_DEBIAN_QXHEMISPHERE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QXHEMISPHERE_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_QXHEMISPHERE_DESCRIPTION "weighted light directions over the hemisphere or sphere
qxHemisphere hands its caller a fixed set of light directions over the upper
hemisphere or the whole sphere (26, 42, 91 or 162 directions), each with a
weight, through a callback.")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "${DRIFTER_PACKAGE_qxprogressive} (= ${PROJECT_VERSION}), ${DRIFTER_PACKAGE_qxhemisphere} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "development files of qxProgressive and qxHemisphere
The headers qxProgressive.h and qxHemisphere.h, the CMake packages (imported
targets qxProgressive::qxProgressive and qxHemisphere::qxHemisphere) and the
pkg-config files of both libraries.")

include(CPack)
