# Installing and packaging: `cmake --install` puts the programs into bin/
# (resources/ adds the desktop files) and the copyright file and changelog
# into the package's doc folder; `make package` turns the same tree into a
# Debian package with CPack.

foreach(program IN ITEMS plim-discoverer plim-devsim plim-discover)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The manual that Help opens, in each language, with its pictures, in the
# package's doc folder (manual/LANG/manual.html); the README goes along.
plim_manual(plim_manual ${PROJECT_BINARY_DIR}/doc/manual)
# What the manual is made of now, file by file: a build folder may still hold
# what an earlier manual was made of.
foreach(file IN LISTS PLIM_MANUAL_FILES)
  get_filename_component(subfolder ${file} DIRECTORY)
  install(FILES ${PROJECT_BINARY_DIR}/doc/manual/${file}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/plim-discoverer/manual/${subfolder})
endforeach()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/plim-discoverer)

# Debian's copyright file: the licence paragraph is LICENSE itself (without
# its heading), each line indented and each blank line a lone dot.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^[^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(PLIM_LICENSE_PARAGRAPH " ${licence}")
set(doc_dir ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/resources/doc/copyright.in ${doc_dir}/copyright @ONLY)
# The changelog goes out compressed, as Debian ships it (a native package's
# is changelog.gz).
configure_file(${PROJECT_SOURCE_DIR}/resources/doc/changelog.in ${doc_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${PLIM_GZIP} ${doc_dir}/changelog ${doc_dir}/changelog.gz
  DEPENDS ${doc_dir}/changelog
  VERBATIM)
add_custom_target(plim_package_docs ALL DEPENDS ${doc_dir}/changelog.gz)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plim-discoverer)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plim-discoverer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmor)
set(CPACK_PACKAGE_CONTACT "${PLIM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLIM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find Plim/OS devices on the local network and set them up")
# The summary is the control file's first Description line; this the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Plim/OS Discoverer broadcasts a query on UDP port 10999 and lists every
Plim/OS device that answers: MAC address, IP address, net mask, gateway and
host name. A setup window changes a device's configured address, mask,
gateway and host name.

The package also holds plim-discover, a command-line companion for scripts,
and plim-devsim, a simulator of devices for trying the tool without
hardware, with a firewalld service and a ufw profile for the replies.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmor.invalid/plim-discoverer")
# The library dependencies (wxWidgets, GTK, the C++ runtime) come from
# dpkg-shlibdeps, so they match whatever the binaries were linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firewalld | ufw")
# The library's own texts (Yes, No, Cancel ...) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wx3.2-i18n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The ufw profile lives in /etc: the administrator's edits survive updates.
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "/etc/ufw/applications.d/plim-discoverer\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
