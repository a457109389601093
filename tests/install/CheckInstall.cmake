# Installs the build BUILD_DIR into a fresh DESTDIR under WORK_DIR with the
# prefix /usr, and fails unless exactly the files of EXPECTED are there.
# Checks the desktop entry with desktop-file-validate and the AppStream
# metainfo with appstreamcli (without the network) when they are installed.
file(REMOVE_RECURSE ${WORK_DIR})
set(ENV{DESTDIR} ${WORK_DIR}/root)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK_DIR}/root ${WORK_DIR}/root/*)
list(SORT installed)
file(STRINGS ${EXPECTED} expected)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  message(FATAL_ERROR "installed:\n  ${installed_lines}\nexpected:\n  ${expected_lines}")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${WORK_DIR}/root/usr/share/applications/org.velkar.Velkar.desktop
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
  message(STATUS "desktop-file-validate: ${out}")
else()
  message(STATUS "desktop-file-validate is not installed; the desktop entry went unchecked")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net
                          ${WORK_DIR}/root/usr/share/metainfo/org.velkar.Velkar.metainfo.xml
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate:\n${out}")
  endif()
  message(STATUS "appstreamcli validate: ${out}")
else()
  message(STATUS "appstreamcli is not installed; the AppStream metainfo went unchecked")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
