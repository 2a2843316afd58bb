# What `cmake --install` puts where, by component:
#   launcher       Drifter_net and drifter-scan, the desktop entry, icons, manual pages
#   qxprogressive  the shared library qxProgressive
#   qxhemisphere   the shared library qxHemisphere
#   dev            headers, CMake packages and pkg-config files of both libraries
#   standin        the stand-in engine qx_3da.exe, for development and demos: installed only
#                  when asked for by name (cmake --install BUILD --component standin), so
#                  that it never lands where the real engine is looked for
# Linux follows the GNU folders; Windows puts the files a player copies beside the engine
# in one folder. cmake/Packaging.cmake makes the packages from these components.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(WIN32)
  # The program, the two DLLs and the example map list, loose, and the developer part in
  # include/ and lib/: the headers, the MinGW import libraries, the DLLs' export tables and
  # how to make MSVC import libraries from them.
  install(TARGETS qx_3da RUNTIME DESTINATION . COMPONENT standin EXCLUDE_FROM_ALL)
  if(TARGET Drifter_net)
    install(TARGETS Drifter_net RUNTIME DESTINATION . COMPONENT launcher)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/map_list.ltx DESTINATION . COMPONENT launcher)
  endif()
  foreach(library qxProgressive qxHemisphere)
    string(TOLOWER ${library} component)
    install(TARGETS ${library} RUNTIME DESTINATION . COMPONENT ${component}
            ARCHIVE DESTINATION lib COMPONENT dev)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/progressive/qxProgressive.h ${PROJECT_SOURCE_DIR}/hemisphere/qxHemisphere.h
          DESTINATION include COMPONENT dev)
  set(windows ${PROJECT_SOURCE_DIR}/packaging/windows)
  install(FILES ${windows}/qxProgressive.def ${windows}/qxHemisphere.def ${windows}/README.txt
          DESTINATION lib COMPONENT dev)
  return()
endif()

# The Debian package that carries each component; its documentation folder has that name.
set(DRIFTER_PACKAGE_MAINTAINER "The Drifter developers <drifter@example.org>" CACHE STRING
    "Maintainer named in the Debian packages and their changelogs: Name <address>")
set(DRIFTER_PACKAGE_launcher drifter-net)
set(DRIFTER_PACKAGE_qxprogressive libqxprogressive${PROJECT_VERSION_MAJOR})
set(DRIFTER_PACKAGE_qxhemisphere libqxhemisphere${PROJECT_VERSION_MAJOR})
set(DRIFTER_PACKAGE_dev libqx-dev)

# Files made at build time for the install: compressed manual pages and changelogs, icons.
set(staged ${CMAKE_BINARY_DIR}/install-files)
set(staged_files)

# drifter_install_gzipped(source destination component): installs `source` compressed, as
# Debian wants manual pages and changelogs (gzip -9n: no name or time inside, so that
# rebuilds give the same bytes).
function(drifter_install_gzipped source destination component)
  get_filename_component(name ${source} NAME)
  set(copy ${staged}/${component}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  install(FILES ${copy}.gz DESTINATION ${destination} COMPONENT ${component})
  set(staged_files ${staged_files} ${copy}.gz PARENT_SCOPE)
endfunction()

# drifter_install_package_docs(component): the copyright file and changelog that every
# Debian package has in /usr/share/doc/<package>.
function(drifter_install_package_docs component)
  set(package ${DRIFTER_PACKAGE_${component}})
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc} COMPONENT ${component})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${staged}/changelog-sources/${package}/changelog @ONLY)
  drifter_install_gzipped(${staged}/changelog-sources/${package}/changelog ${doc} ${component})
  set(staged_files ${staged_files} PARENT_SCOPE)
endfunction()

# drifter_install_pkgconfig(library description): LIBRARY.pc, written while it is installed,
# for the prefix of that install (cmake --install --prefix, or CPack's /usr) rather than the
# configured one, since pkg-config files name absolute folders. Each prefix writes its own
# copy, so that two installs at the same time do not share one file.
function(drifter_install_pkgconfig library description)
  set(written ${CMAKE_BINARY_DIR}/pkgconfig)
  install(CODE "
    set(name ${library})
    set(description [[${description}]])
    set(version ${PROJECT_VERSION})
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(libdir [[\${prefix}/${CMAKE_INSTALL_LIBDIR}]])
    set(includedir [[\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}]])
    string(MD5 install \"\$ENV{DESTDIR}\${prefix}\")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/library.pc.in ${written}/\${install}/${library}.pc @ONLY)
    file(INSTALL DESTINATION \"\${prefix}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
         FILES ${written}/\${install}/${library}.pc)"
    COMPONENT dev)
endfunction()

# ---- the libraries ------------------------------------------------------------------------
# Version 1 is the engine's interface, which is fixed: the SONAME changes only if it does.
set(description_qxProgressive "Progressive meshes by repeated half-edge collapse")
set(description_qxHemisphere "Fixed sets of weighted light directions over the hemisphere or sphere")
foreach(library qxProgressive qxHemisphere)
  string(TOLOWER ${library} component)
  set_target_properties(${library} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  # Inside this build the header comes from the source folder; an installed library's
  # users get the prefix's include folder instead (INCLUDES DESTINATION).
  get_target_property(include_dirs ${library} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(${library} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "$<BUILD_INTERFACE:${include_dirs}>")
  install(TARGETS ${library} EXPORT ${library}Targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component} NAMELINK_COMPONENT dev
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  get_target_property(source_dir ${library} SOURCE_DIR)
  install(FILES ${source_dir}/${library}.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

  # find_package(LIBRARY CONFIG) gives LIBRARY::LIBRARY. A library needs nothing else, so
  # its exported targets file is its whole package configuration.
  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${library})
  install(EXPORT ${library}Targets NAMESPACE ${library}:: FILE ${library}Config.cmake
          DESTINATION ${cmake_dir} COMPONENT dev)
  write_basic_package_version_file(${staged}/cmake/${library}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${staged}/cmake/${library}ConfigVersion.cmake DESTINATION ${cmake_dir} COMPONENT dev)

  drifter_install_pkgconfig(${library} "${description_${library}}")
  drifter_install_package_docs(${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/libqxhemisphere1.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${DRIFTER_PACKAGE_qxhemisphere} COMPONENT qxhemisphere)
drifter_install_package_docs(dev)

# ---- the launcher -------------------------------------------------------------------------
install(TARGETS qx_3da RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT standin EXCLUDE_FROM_ALL)
set(man1 ${CMAKE_INSTALL_MANDIR}/man1)
install(TARGETS drifter-scan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT launcher)
drifter_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/drifter-scan.1 ${man1} launcher)

if(TARGET Drifter_net)
  install(TARGETS Drifter_net RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT launcher)
  drifter_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/Drifter_net.1 ${man1} launcher)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/Drifter_net.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT launcher)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/map_list.ltx
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${DRIFTER_PACKAGE_launcher}/examples
          COMPONENT launcher)

  # The icon is drawn at 32x32; the theme's larger sizes are that picture scaled by whole
  # pixels (48 by one and a half), so that its hard edges stay hard.
  set(icon ${PROJECT_SOURCE_DIR}/launcher/ui/res/Drifter_net.png)
  set(icons ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
  install(FILES ${icon} DESTINATION ${icons}/32x32/apps COMPONENT launcher)
  find_program(DRIFTER_CONVERT convert REQUIRED)
  foreach(size 48 64 128 256)
    set(scaled ${staged}/icons/${size}/Drifter_net.png)
    add_custom_command(OUTPUT ${scaled}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/icons/${size}
      COMMAND ${DRIFTER_CONVERT} ${icon} -filter point -resize ${size}x${size} -strip ${scaled}
      DEPENDS ${icon} VERBATIM)
    install(FILES ${scaled} DESTINATION ${icons}/${size}x${size}/apps COMPONENT launcher)
    list(APPEND staged_files ${scaled})
  endforeach()
endif()
drifter_install_package_docs(launcher)

add_custom_target(drifter_install_files ALL DEPENDS ${staged_files})
