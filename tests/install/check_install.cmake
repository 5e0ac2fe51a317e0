# Installs the build into PREFIX and checks what a desktop needs of it.
# -DBUILD_DIR=<build folder> -DPREFIX=<a folder of its own, emptied first>
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
    bin/tavio
    share/applications/tavio.desktop
    share/icons/hicolor/scalable/apps/tavio.svg
    share/metainfo/tavio.metainfo.xml
    share/doc/tavio/LICENSE)
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/tavio.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # It reports hints on success: any output is a finding.
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not installed: the entry is not validated")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  # The id is the entry's name, as for a program that is not published under a domain; the
  # checker's wish for a reverse-domain id is therefore only information.
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic
                          --override=cid-desktopapp-is-not-rdns=info
                          ${PREFIX}/share/metainfo/tavio.metainfo.xml
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${out}")
  endif()
else()
  message(STATUS "appstreamcli not installed: the description is not validated")
endif()
