# drifter_version_resource(target file purpose): a version resource in the target's Windows
# file, which Explorer's properties and installers show: the project's version, the product,
# the file's own name and what it is for. The resource is an object library of its own, so
# that the C++ targets' compiler options never reach the resource compiler.
function(drifter_version_resource target file purpose)
  set(DRIFTER_VERSION_FILE ${file})
  set(DRIFTER_VERSION_PURPOSE ${purpose})
  set(DRIFTER_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  if(file MATCHES "\\.dll$")
    set(DRIFTER_VERSION_TYPE VFT_DLL)
  else()
    set(DRIFTER_VERSION_TYPE VFT_APP)
  endif()
  set(rc ${CMAKE_BINARY_DIR}/version-resources/${target}.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionResource.rc.in ${rc} @ONLY)
  add_library(${target}_version OBJECT ${rc})
  set_property(TARGET ${target}_version PROPERTY COMPILE_OPTIONS "")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_version>)
endfunction()
