# The user's manual: docs/manual/LANG/manual.md with its pictures, made into
# one HTML page a language (and a page for each section the program opens)
# by resources/doc/make-manual. plim_manual(TARGET FOLDER) makes it in FOLDER
# and sets PLIM_MANUAL_FILES to what it writes there, relative to FOLDER.

# The system's Python, where Debian's python3-markdown goes (scripts/install-deps).
find_program(PLIM_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${PLIM_SYSTEM_PYTHON3} -c "import markdown" RESULT_VARIABLE PLIM_NO_MARKDOWN
  OUTPUT_QUIET ERROR_QUIET)
if(NOT PLIM_NO_MARKDOWN EQUAL 0)
  message(FATAL_ERROR "The manual needs Python's markdown module: scripts/install-deps build")
endif()

set(PLIM_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/docs/manual)
set(PLIM_MAKE_MANUAL ${PROJECT_SOURCE_DIR}/resources/doc/make-manual)
execute_process(COMMAND ${PLIM_SYSTEM_PYTHON3} ${PLIM_MAKE_MANUAL} --list ${PLIM_MANUAL_SOURCE}
  OUTPUT_VARIABLE manual_files RESULT_VARIABLE manual_failed ERROR_VARIABLE manual_error)
if(NOT manual_failed EQUAL 0)
  message(FATAL_ERROR "The manual's pages cannot be listed: ${manual_error}")
endif()
string(STRIP "${manual_files}" manual_files)
string(REPLACE "\n" ";" PLIM_MANUAL_FILES "${manual_files}")
# Each language's LANG/manual.html is made from LANG/manual.md. A page that
# shows another picture changes what is written: the build is configured
# again.
set(PLIM_MANUAL_PAGES)
foreach(file IN LISTS PLIM_MANUAL_FILES)
  if(file MATCHES "^([a-z_]+)/manual\\.html$")
    list(APPEND PLIM_MANUAL_PAGES ${PLIM_MANUAL_SOURCE}/${CMAKE_MATCH_1}/manual.md)
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLIM_MAKE_MANUAL} ${PLIM_MANUAL_PAGES})

function(plim_manual target folder)
  set(outputs)
  set(pictures)
  foreach(file IN LISTS PLIM_MANUAL_FILES)
    list(APPEND outputs ${folder}/${file})
    if(file MATCHES "\\.png$")
      list(APPEND pictures ${PLIM_MANUAL_SOURCE}/${file})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${PLIM_SYSTEM_PYTHON3} ${PLIM_MAKE_MANUAL} ${PLIM_MANUAL_SOURCE} ${folder} ${PROJECT_VERSION}
    DEPENDS ${PLIM_MAKE_MANUAL} ${PLIM_MANUAL_PAGES} ${pictures}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
