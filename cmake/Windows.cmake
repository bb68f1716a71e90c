# The Windows build (cross-built with cmake/mingw-w64.cmake): wxMSW from the
# cache that scripts/wxmsw fills, every program linked statically so that it
# needs no DLL beyond Windows' own, and each program's resources: the icon
# "plimdisc", a version resource and the manifest.

set(PLIM_WXMSW_PREFIX "" CACHE PATH "wxMSW as installed by scripts/wxmsw (its output)")
if(NOT EXISTS "${PLIM_WXMSW_PREFIX}/bin/wx-config")
  message(FATAL_ERROR "The Windows build needs wxMSW: configure with -DPLIM_WXMSW_PREFIX=\"$(scripts/wxmsw)\" "
    "(make windows does this)")
endif()
if(PLIM_SANITIZE)
  message(FATAL_ERROR "PLIM_SANITIZE: the sanitizers are for the Linux build")
endif()

enable_language(RC)
# Windows 10 and later: WSAPoll, WSARecvMsg, SetThreadDescription and
# per-monitor DPI awareness.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
add_link_options(-static -static-libgcc -static-libstdc++)

# The library's prefix is one more root for the search of its libraries.
list(APPEND CMAKE_FIND_ROOT_PATH ${PLIM_WXMSW_PREFIX})
set(wxWidgets_CONFIG_EXECUTABLE ${PLIM_WXMSW_PREFIX}/bin/wx-config)
set(wxWidgets_CONFIG_OPTIONS --prefix=${PLIM_WXMSW_PREFIX})
set(wxWidgets_USE_STATIC ON)

# What goes out (resources/windows): the staged files, the zip and the installer.
set(PLIM_PACKAGE_NAME plim-discoverer-${PROJECT_VERSION})
set(PLIM_STAGE ${PROJECT_BINARY_DIR}/stage/${PLIM_PACKAGE_NAME})
set(PLIM_DIST ${PROJECT_BINARY_DIR}/dist)
set(PLIM_ZIP_FILE ${PLIM_DIST}/${PLIM_PACKAGE_NAME}-windows-x64.zip)
set(PLIM_SETUP_FILE ${PLIM_DIST}/${PLIM_PACKAGE_NAME}-windows-x64-setup.exe)

# Resources of the programs: the wxWidgets include folder holds wx/msw/wx.rc
# and the manifests.
set(PLIM_WX_RC_INCLUDE ${PLIM_WXMSW_PREFIX}/include/wx-3.2)

# The icon "plimdisc": the 32x32 16-colour image of plimdisc.xpm with the
# 16, 48 and 256 pixel images of resources/icons/hicolor, in one .ico.
set(PLIM_ICO ${PROJECT_BINARY_DIR}/resources/plimdisc.ico)
set(icon_sources ${PROJECT_SOURCE_DIR}/resources/plimdisc.xpm)
foreach(size 16 48 256)
  list(APPEND icon_sources ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/plim-discoverer.png)
endforeach()
add_custom_command(OUTPUT ${PLIM_ICO}
  COMMAND ${PROJECT_SOURCE_DIR}/resources/windows/make-ico ${PLIM_ICO}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/windows/make-ico ${icon_sources}
  VERBATIM)
add_custom_target(plim_ico DEPENDS ${PLIM_ICO})

# The picture of the installer's welcome and finish pages: the icon, drawn
# for the size, on the dark blue of its tile.
set(PLIM_INSTALLER_PICTURE ${PROJECT_BINARY_DIR}/resources/installer-picture.bmp)
add_custom_command(OUTPUT ${PLIM_INSTALLER_PICTURE}
  COMMAND ${PROJECT_SOURCE_DIR}/resources/windows/make-installer-picture ${PLIM_INSTALLER_PICTURE}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/windows/make-installer-picture
    ${PROJECT_SOURCE_DIR}/resources/icons/plim-discoverer-large.svg
  VERBATIM)
add_custom_target(plim_installer_picture DEPENDS ${PLIM_INSTALLER_PICTURE})

# The copyright line of the version resource, as LICENSE states it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE PLIM_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

# plim_windows_resources(TARGET DESCRIPTION text [WX])
# Gives the program TARGET its resources: the icon, the version resource
# with DESCRIPTION as its file description, and the manifest (common
# controls 6, per-monitor DPI aware v2). WX: through wxWidgets' own wx.rc,
# which also brings the library's cursors and images, for the programs that
# link wxWidgets.
function(plim_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "WX" "DESCRIPTION" "")
  set(PLIM_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(PLIM_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  set(PLIM_RC_INTERNAL_NAME "${target}")
  set(PLIM_RC_ICO "${PLIM_ICO}")
  set(PLIM_RC_USE_WX 0)
  if(ARG_WX)
    set(PLIM_RC_USE_WX 1)
  endif()
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc.in)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${configured} @ONLY)
  # The file name is known only once the target is generated.
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc INPUT ${configured})
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${PLIM_ICO};${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in"
    INCLUDE_DIRECTORIES "${PLIM_WX_RC_INCLUDE}")
  add_dependencies(${target} plim_ico)
endfunction()
