# Installing the suite and packaging it for Debian.
#
#   cmake --install BUILD [--prefix /usr]    the programs, manual pages,
#                                            bash completions and documents
#   (cd BUILD && cpack -G DEB)               a Debian package (Release tree)
#
# Manual pages and the package's changelog are installed compressed
# (gzip -9n: no name or time stamp, so the package is reproducible).
include(GNUInstallDirs)

# The maintainer named in the package and its changelog.
set(KESTRA_MAINTAINER "KESTRA developers <kestra@example.org>"
    CACHE STRING "The maintainer named in the Debian package")

install(TARGETS quillet trakka RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(KESTRA_GZIP gzip REQUIRED)
set(KESTRA_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/doc)

# kestra_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed; adds OUTPUT to
# KESTRA_GZIPPED.
function(kestra_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${KESTRA_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
  set(KESTRA_GZIPPED ${KESTRA_GZIPPED} ${output} PARENT_SCOPE)
endfunction()

set(KESTRA_GZIPPED "")
foreach(page quillet.1 trakka.1 kestra.ini.5)
  kestra_gzip(${CMAKE_SOURCE_DIR}/doc/man/${page} ${KESTRA_DOC_BUILD_DIR}/${page}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${KESTRA_DOC_BUILD_DIR}/${page}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The Debian changelog carries the project version, so it is generated.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in
               ${KESTRA_DOC_BUILD_DIR}/changelog @ONLY)
kestra_gzip(${KESTRA_DOC_BUILD_DIR}/changelog ${KESTRA_DOC_BUILD_DIR}/changelog.gz)
add_custom_target(kestra_docs ALL DEPENDS ${KESTRA_GZIPPED})

install(FILES README.md doc/kestra.ini packaging/copyright
              ${KESTRA_DOC_BUILD_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES completions/quillet completions/trakka
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The Debian package. Its dependencies come from the binaries through
# dpkg-shlibdeps (package dpkg-dev).
set(CPACK_PACKAGE_NAME kestra)
set(CPACK_PACKAGE_VENDOR "the KESTRA developers")
set(CPACK_PACKAGE_CONTACT "${KESTRA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "editor and finder for DESCRIPT.ION file descriptions")
# The extended description; CPack puts the summary above it and indents
# it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"DESCRIPT.ION is the per-directory description file that DOS-era command
interpreters and file managers keep: one line per file, naming the file
and describing it.

quillet is a full-screen terminal editor that lists a directory with
sizes, dates and descriptions and edits each description in place.
trakka is a command-line finder that walks directory trees and lists the
entries, and the members of archives (ZIP, ARJ, LZH, RAR, 7-Zip, Cabinet,
ARC/PAK, tar and ISO 9660 images, also inside one another), that match name
patterns, a description text or a set of attributes, and reads the
FILE_ID.DIZ inside archives. A catalog answers searches without a walk,
also of disks that are not plugged in.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libarchive is loaded while the programs run, so dpkg-shlibdeps does not
# see it in the binaries: the package that holds the library file the
# build loads is named here, at least in the version built against.
find_program(KESTRA_DPKG_QUERY dpkg-query)
if(KESTRA_DPKG_QUERY)
  get_filename_component(libarchive_dir ${KESTRA_LIBARCHIVE_FILE} DIRECTORY)
  get_filename_component(libarchive_real ${KESTRA_LIBARCHIVE_FILE} REALPATH)
  foreach(file ${libarchive_dir}/${KESTRA_LIBARCHIVE_SONAME} ${libarchive_real})
    execute_process(COMMAND ${KESTRA_DPKG_QUERY} -S ${file}
                    OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND owner MATCHES "^([a-z0-9][a-z0-9+.-]+)[:,]")
      set(CPACK_DEBIAN_PACKAGE_DEPENDS
          "${CMAKE_MATCH_1} (>= ${LIBARCHIVE_VERSION})")
      break()
    endif()
  endforeach()
  if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
    message(WARNING "No package holds ${KESTRA_LIBARCHIVE_SONAME}: the Debian "
                    "package will not depend on libarchive")
  endif()
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
include(CPack)
