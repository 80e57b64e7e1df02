# The suite's version is the project version, set once in project(). It
# reaches the code through a generated header, library/program/version_number.h in
# the build tree, which library/program/version.h includes.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version_number.h.in
               ${CMAKE_BINARY_DIR}/generated/library/program/version_number.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
