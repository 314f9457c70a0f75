# The client as a Linux program: install rules (`cmake --install build --prefix P`), the
# Debian package (`cpack -G DEB` in the build folder) and the self-extracting per-user
# installer (`cmake --build build --target installer`). All three carry ardentia_client, the
# client of the deployment the build was configured with (ARDENTIA_DEPLOYMENT_DIR), in the
# install component "client".
include(GNUInstallDirs)

set(deployment "${ARDENTIA_DEPLOYMENT_DIR}")
ardentia_deployment_name("${deployment}" ARDENTIA_NAME)
if(NOT ARDENTIA_NAME)
  message(FATAL_ERROR "${deployment}/xml/400.xml names no userClientAbout that can be a file name")
endif()
ardentia_deployment_attribute("${deployment}" gwUrl gw_url)
ardentia_deployment_attribute("${deployment}" updateKey update_key)
if(NOT gw_url MATCHES "/$")
  string(APPEND gw_url "/")
endif()

# Debian package names are lower case letters, digits and "+-.".
string(TOLOWER "${ARDENTIA_NAME}" ARDENTIA_PACKAGE)
string(REPLACE "_" "-" ARDENTIA_PACKAGE "${ARDENTIA_PACKAGE}")
set(ARDENTIA_APP_ID "com.velmora.${ARDENTIA_NAME}" CACHE STRING
    "Reverse-DNS id of the menu entry, the icon and the AppStream component")
set(ARDENTIA_HOMEPAGE "${gw_url}" CACHE STRING "The portal's site (AppStream, Debian package)")
set(ARDENTIA_SCREENSHOT_URL "${gw_url}client/screenshot.png" CACHE STRING
    "Address of a screenshot of the client for software catalogues (AppStream)")
set(ARDENTIA_MAINTAINER "Velmora <packages@velmora.example>" CACHE STRING
    "Maintainer of the Debian package")
set(ARDENTIA_SIGNING_SEED "${PROJECT_SOURCE_DIR}/tools/demo-portal/update-signing.seed"
    CACHE FILEPATH "Ed25519 seed (base64) that signs the per-user installer; keep your own \
outside the repository")
set(ARDENTIA_PROGRAM_CLASS "Velmora.${ARDENTIA_NAME}.1")
string(TOUPPER "${ARDENTIA_NAME}" ARDENTIA_NAME_UPPER)
# The release date: today, or SOURCE_DATE_EPOCH when it is set (reproducible builds).
string(TIMESTAMP ARDENTIA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ARDENTIA_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP ARDENTIA_YEAR "%Y" UTC)

set(pkg "${PROJECT_BINARY_DIR}/packaging")
# The menu entry's Exec is filled in at install time, when the prefix is known.
set(ARDENTIA_EXEC "@ARDENTIA_EXEC@")
configure_file(packaging/client.desktop.in "${pkg}/${ARDENTIA_APP_ID}.desktop.in" @ONLY)
configure_file(packaging/client.metainfo.xml.in "${pkg}/${ARDENTIA_APP_ID}.metainfo.xml" @ONLY)
configure_file(packaging/client.6.in "${pkg}/${ARDENTIA_NAME}.6" @ONLY)
configure_file(packaging/copyright.in "${pkg}/copyright" @ONLY)
configure_file(packaging/changelog.in "${pkg}/changelog" @ONLY)

# Compressed without names or times, so the same sources give the same bytes.
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT "${pkg}/${ARDENTIA_NAME}.6.gz" "${pkg}/changelog.gz"
  COMMAND "${GZIP}" -9nkf "${pkg}/${ARDENTIA_NAME}.6" "${pkg}/changelog"
  DEPENDS "${pkg}/${ARDENTIA_NAME}.6" "${pkg}/changelog"
  COMMENT "Compressing the manual page and the changelog"
  VERBATIM)
add_custom_target(ardentia_docs ALL DEPENDS "${pkg}/${ARDENTIA_NAME}.6.gz" "${pkg}/changelog.gz")

# --- Install rules -------------------------------------------------------------------------
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS ardentia_client RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT client)
install(CODE "
  set(ARDENTIA_DESKTOP_TEMPLATE \"${pkg}/${ARDENTIA_APP_ID}.desktop.in\")
  set(ARDENTIA_DESKTOP_FILE \"${CMAKE_INSTALL_DATAROOTDIR}/applications/${ARDENTIA_APP_ID}.desktop\")
  set(ARDENTIA_PROGRAM \"${CMAKE_INSTALL_BINDIR}/${ARDENTIA_NAME}\")"
  COMPONENT client)
install(SCRIPT cmake/InstallDesktopEntry.cmake COMPONENT client)
# The icon (id 128) at every size the deployment has.
file(GLOB icon_files CONFIGURE_DEPENDS "${deployment}/icon/128-*.png")
foreach(f IN LISTS icon_files)
  get_filename_component(stem "${f}" NAME_WE)
  string(REGEX REPLACE "^128-" "" size "${stem}")
  install(FILES "${f}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${ARDENTIA_APP_ID}.png" COMPONENT client)
endforeach()
install(FILES "${pkg}/${ARDENTIA_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo" COMPONENT client)
install(FILES "${pkg}/${ARDENTIA_NAME}.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6"
        COMPONENT client)
install(FILES "${pkg}/copyright" "${pkg}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${ARDENTIA_PACKAGE}" COMPONENT client)

# --- Debian package: cpack -G DEB ------------------------------------------------------------
set(CPACK_PACKAGE_NAME "${ARDENTIA_PACKAGE}")
set(CPACK_PACKAGE_VERSION "${ARDENTIA_VERSION}")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "${ARDENTIA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the ${ARDENTIA_NAME} game portal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The client shows the portal's login page in a skinned window of its own and
opens the games chosen there in a resizable game window, with an icon in the
system tray. It updates itself with installers signed by the portal.")
# Debian keeps games in /usr/games (section games); configured with
# -DCMAKE_INSTALL_BINDIR=games the package follows that. In /usr/bin the client is filed with
# the web clients.
if(CMAKE_INSTALL_BINDIR STREQUAL "games")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
  set(CPACK_DEBIAN_PACKAGE_SECTION web)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ARDENTIA_HOMEPAGE}")
# Depends: what dpkg-shlibdeps finds the program linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# Installed under DESTDIR with the real prefix, so the menu entry names /usr/bin/<name>.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};client;/")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
include(CPack)

# --- The per-user installer: cmake --build build --target installer --------------------------
set(ARDENTIA_INSTALLER "${PROJECT_BINARY_DIR}/${ARDENTIA_NAME}-${ARDENTIA_VERSION}.run")
set(installer_options "")
if(update_key)
  set(installer_options -DUPDATE_KEY=${update_key})
else()
  message(WARNING "The deployment has no updateKey: its clients never install an update")
endif()
add_custom_command(
  OUTPUT "${ARDENTIA_INSTALLER}" "${ARDENTIA_INSTALLER}.sig"
  COMMAND "${CMAKE_COMMAND}" -DBUILD_DIR=${PROJECT_BINARY_DIR} -DNAME=${ARDENTIA_NAME}
          -DVERSION=${ARDENTIA_VERSION} -DAPP_ID=${ARDENTIA_APP_ID} -DBINDIR=${CMAKE_INSTALL_BINDIR}
          -DPROGRAM=${PROJECT_SOURCE_DIR}/packaging/installer.sh
          -DSEED=${ARDENTIA_SIGNING_SEED} ${installer_options}
          -DTOOL=$<TARGET_FILE:installer_tool> -DOUTPUT=${ARDENTIA_INSTALLER}
          -P "${PROJECT_SOURCE_DIR}/cmake/MakeInstaller.cmake"
  DEPENDS ardentia_client installer_tool ardentia_docs "${PROJECT_SOURCE_DIR}/packaging/installer.sh"
          "${PROJECT_SOURCE_DIR}/cmake/MakeInstaller.cmake"
          "${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake" "${ARDENTIA_SIGNING_SEED}"
          "${pkg}/${ARDENTIA_APP_ID}.desktop.in" "${pkg}/${ARDENTIA_APP_ID}.metainfo.xml"
          ${icon_files}
  COMMENT "Assembling and signing ${ARDENTIA_NAME}-${ARDENTIA_VERSION}.run"
  VERBATIM)
# The tests install and update with it, so a build with tests makes it too.
if(ARDENTIA_BUILD_TESTS)
  add_custom_target(installer ALL DEPENDS "${ARDENTIA_INSTALLER}")
else()
  add_custom_target(installer DEPENDS "${ARDENTIA_INSTALLER}")
endif()
