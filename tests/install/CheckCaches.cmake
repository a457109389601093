# Installs the build BUILD_DIR straight into the prefix WORK_DIR/prefix, with
# no DESTDIR, as `cmake --install build --prefix ~/.local` does, and fails
# unless the install step made the file type known there: the MIME database
# then holds application/x-klz. Skipped without update-mime-database.
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(NOT UPDATE_MIME_DATABASE)
  message(STATUS "update-mime-database is not installed; nothing to check")
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
unset(ENV{DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()
set(known ${WORK_DIR}/prefix/share/mime/application/x-klz.xml)
if(NOT EXISTS ${known})
  message(FATAL_ERROR "the install step left the MIME database without application/x-klz:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
