# The Debian packages, made by CPack from two install components:
#   app -> korimba      the window program, its desktop entry, icon and manual
#   cli -> korimba-cli  the headless program, its manual and shell completions
# Each package also gets the files Debian wants in /usr/share/doc/PACKAGE.
# ./package.sh builds both; DEVELOPMENT.md says how to set the values below.

set(KORIMBA_PACKAGE_MAINTAINER "Korimba packager <packager@korimba.invalid>" CACHE STRING
    "Debian packages: the Maintainer field, \"Name <address>\"")
set(KORIMBA_PACKAGE_RELEASE 1 CACHE STRING "Debian packages: the Debian revision")
set(KORIMBA_DEB_VERSION ${PROJECT_VERSION}-${KORIMBA_PACKAGE_RELEASE})

set(korimba_packages)
if(TARGET korimba)
  list(APPEND korimba_packages app korimba)
endif()
list(APPEND korimba_packages cli korimba-cli)

# Honours SOURCE_DATE_EPOCH, so that a rebuild of the same sources says the same.
string(TIMESTAMP KORIMBA_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(docs ${CMAKE_CURRENT_BINARY_DIR}/packaging)
while(korimba_packages)
  list(POP_FRONT korimba_packages component package)
  set(KORIMBA_DEB_SOURCE ${package})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${docs}/${package}/changelog.Debian @ONLY)
  # Compressed as Debian's tools do it: at most, and without a time stamp.
  # Here rather than in the build, so that any build can be installed.
  execute_process(COMMAND gzip -9nkf ${docs}/${package}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${docs}/${package}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endwhile()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korimba)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Korimba developers")
set(CPACK_PACKAGE_CONTACT ${KORIMBA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KORIMBA_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORIMBA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(NOT KORIMBA_FOOTER_HOMEPAGE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KORIMBA_FOOTER_HOMEPAGE})
endif()

set(CPACK_DEBIAN_APP_PACKAGE_NAME korimba)
# What shlibdeps cannot see: Qt loads the Wayland plugin at run time, and the
# windows ask fontconfig for IPA Gothic by name.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "qt6-wayland, fonts-ipafont-gothic")
# Its manual and its message on a machine without a display send the user to
# korimba-cli.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "korimba-cli")
set(CPACK_COMPONENT_APP_DESCRIPTION "drop files and folders to make a playlist
Korimba turns files and folders into a playlist. Drop them on its tiny
always-on-top window, or name them on the command line: it searches every
path recursively for media files written in the last 1000 days, sorts and
cleans the list, and writes an M3U playlist or an HTML list of the files.
The interface is Japanese.
This package holds the window program, korimba; korimba-cli is the same
without a window.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME korimba-cli)
set(CPACK_COMPONENT_CLI_DESCRIPTION "make a playlist of the media files below files and folders
korimba-cli searches the files and folders it is given recursively for media
files written in the last 1000 days, sorts and cleans the list, and writes an
M3U playlist or an HTML list of the files, for scripts, cron jobs and machines
without a display. It is Korimba without a window: no Qt, no display.
Completions for bash, zsh and fish come with it.")

if(TARGET korimba)
  set(CPACK_COMPONENTS_ALL app cli)
else()
  set(CPACK_COMPONENTS_ALL cli)
endif()
include(CPack)
