# The product's version has one source: the FILEVERSION line of the installer's version resource
# (src/installer/forms/installer.rc). read_project_version(<dotted> <words>) sets <dotted> to
# "a.b.c.d" and <words> to "a,b,c,d" (as a version resource's FILEVERSION takes it), and
# reconfigures the directory that asks whenever that file changes.
function(read_project_version dotted words)
  set(rc ${PROJECT_SOURCE_DIR}/src/installer/forms/installer.rc)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rc})
  file(STRINGS ${rc} line REGEX "^FILEVERSION ")
  string(REGEX REPLACE "^FILEVERSION +([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+).*" "\\1.\\2.\\3.\\4" version "${line}")
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "no FILEVERSION in ${rc}")
  endif()
  string(REPLACE "." "," version_words "${version}")
  set(${dotted} ${version} PARENT_SCOPE)
  set(${words} ${version_words} PARENT_SCOPE)
endfunction()
