# The Debian package of a station PC: the host program and both libraries in one folder (the host
# loads them, and reads its settings, beside itself), the settings files in /etc/station, the
# station log folder and a desktop entry. Built by scripts/package.sh.

set(STATION_PROGRAM_DIR /usr/lib/station)
set(STATION_CONFIG_DIR /etc/station)
set(STATION_LOG_DIR /var/log/station)

install(TARGETS erp_host station tagclient
  RUNTIME DESTINATION ${STATION_PROGRAM_DIR}
  LIBRARY DESTINATION ${STATION_PROGRAM_DIR})

# The host finds erp_host.ini and station.ini beside its real path: links to the files in /etc.
set(links ${CMAKE_BINARY_DIR}/package-links)
file(MAKE_DIRECTORY ${links})
file(CREATE_LINK ../lib/station/erp_host ${links}/erp_host SYMBOLIC)
file(CREATE_LINK ${STATION_CONFIG_DIR}/station.ini ${links}/station.ini SYMBOLIC)
file(CREATE_LINK ${STATION_CONFIG_DIR}/erp_host.ini ${links}/erp_host.ini SYMBOLIC)
install(FILES ${links}/erp_host DESTINATION /usr/bin)
install(FILES ${links}/station.ini ${links}/erp_host.ini DESTINATION ${STATION_PROGRAM_DIR})

# Both hold a password once filled in: readable by their owner only.
install(FILES packaging/station.ini packaging/erp_host.ini
  DESTINATION ${STATION_CONFIG_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE)
install(DIRECTORY DESTINATION ${STATION_LOG_DIR})
install(FILES packaging/station.desktop DESTINATION /usr/share/applications)

set(conffiles ${CMAKE_BINARY_DIR}/package-control/conffiles)
file(WRITE ${conffiles} "${STATION_CONFIG_DIR}/station.ini\n${STATION_CONFIG_DIR}/erp_host.ini\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME station)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Plant IT <it@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Automated production station of the ERP")
set(CPACK_PACKAGE_DESCRIPTION "The station window that runs beside an automated conveyor line: it identifies
 and weighs each box, records its production in the ERP database and prints its label.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found by dpkg-shlibdeps: the Qt platform plugins and the
# ODBC driver manager with its tools (odbcinst registers the database driver).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, unixodbc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${conffiles})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
