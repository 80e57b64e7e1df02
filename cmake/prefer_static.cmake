# kestra_prefer_static(PREFIX TARGET [DEPS...]): when KESTRA_STATIC_LIBRARIES
# is on and the static archive of the library that the pkg-config module
# found as PREFIX is installed, TARGET (its PkgConfig:: imported target)
# links that archive, then DEPS (what the archive needs in turn), instead
# of the shared library. A missing archive leaves the shared one.
function(kestra_prefer_static prefix target)
  if(NOT KESTRA_STATIC_LIBRARIES)
    return()
  endif()
  list(GET ${prefix}_LIBRARIES 0 name)
  find_library(KESTRA_${prefix}_ARCHIVE NAMES lib${name}.a
               HINTS ${${prefix}_LIBRARY_DIRS} ${${prefix}_LIBDIR})
  if(NOT KESTRA_${prefix}_ARCHIVE)
    message(STATUS "no lib${name}.a: ${name} is linked as a shared library")
    return()
  endif()
  set_target_properties(${target} PROPERTIES
                        INTERFACE_LINK_LIBRARIES "${KESTRA_${prefix}_ARCHIVE};${ARGN}")
endfunction()
