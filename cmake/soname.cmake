# kestra_soname(OUT LIBRARY): sets OUT to the name a shared library file
# carries for the dynamic loader (its SONAME, such as "libarchive.so.13"),
# read from LIBRARY's dynamic section. LIBRARY may be the development
# symlink ("libarchive.so"); the name is what a program linked against
# the file would ask for, so loading it at run time picks the same ABI.
function(kestra_soname out library)
  get_filename_component(real ${library} REALPATH)
  if(NOT EXISTS "${real}")
    message(FATAL_ERROR "kestra_soname: no library file ${library}")
  endif()
  find_program(KESTRA_READELF NAMES readelf ${CMAKE_READELF})
  if(KESTRA_READELF)
    execute_process(COMMAND ${KESTRA_READELF} -d ${real}
                    OUTPUT_VARIABLE dynamic RESULT_VARIABLE status
                    ERROR_QUIET)
    set(pattern "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
  elseif(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${real}
                    OUTPUT_VARIABLE dynamic RESULT_VARIABLE status
                    ERROR_QUIET)
    set(pattern "SONAME[ \t]+([^ \t\r\n]+)")
  else()
    message(FATAL_ERROR "kestra_soname: neither readelf nor objdump found")
  endif()
  if(NOT status EQUAL 0 OR NOT dynamic MATCHES "${pattern}")
    message(FATAL_ERROR "kestra_soname: ${real} names no SONAME")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
