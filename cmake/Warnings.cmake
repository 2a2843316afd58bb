# Warnings on for our own code. They are errors only where the project asks for it: the
# presets (and so CI) set CMAKE_COMPILE_WARNING_AS_ERROR; a consumer's plain build, with
# another compiler version's new warnings, still builds.
if(MSVC)
  add_compile_options(/W4)
else()
  add_compile_options(-Wall -Wextra)
endif()

# The same rule for the tools the build compiles for the build machine itself.
set(DRIFTER_HOST_WARNING_FLAGS -Wall -Wextra)
if(CMAKE_COMPILE_WARNING_AS_ERROR)
  list(APPEND DRIFTER_HOST_WARNING_FLAGS -Werror)
endif()
