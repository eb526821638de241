# The Windows packages, made by CPack from one installation that holds, side
# by side, korimba.exe, korimba-cli.exe, README.txt and LICENSE.txt (no DLL:
# the programs are linked statically):
#   ZIP   Korimba-VERSION-win64.zip, the portable copy: unpack and run
#   NSIS  Korimba-VERSION-win64.exe, the installer (packaging/windows/NSIS.template.in)
# ./package.sh windows builds both; tests/windows/package_*.sh check them.

if(TARGET korimba)
  install(TARGETS korimba RUNTIME DESTINATION ${KORIMBA_PROGRAM_INSTALL_DIR} COMPONENT app)
  set(korimba_window_program korimba.exe)
else()
  set(korimba_window_program "")
endif()

# Notepad reads both as they are: UTF-8 with a byte-order mark, CR LF lines.
set(korimba_windows_docs ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt.in ${korimba_windows_docs}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${korimba_windows_docs}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${korimba_windows_docs}/README.txt ${korimba_windows_docs}/LICENSE.txt
        DESTINATION ${KORIMBA_PROGRAM_INSTALL_DIR} COMPONENT cli)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Korimba)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Korimba developers")
set(CPACK_PACKAGE_FILE_NAME Korimba-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Korimba)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Korimba)
set(CPACK_STRIP_FILES ON)
# One installation of every component, not a choice of them.
set(CPACK_MONOLITHIC_INSTALL ON)
# The files at the top of the zip: Windows' "Extract all" makes the folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The project's installer script in place of CMake's own, for the choice
# between this user and all users.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The installer's and the uninstaller's version resource: the project's
# version as four numbers, and the programs' copyright line.
string(REPLACE "." ";" korimba_version_parts "${PROJECT_VERSION}")
list(APPEND korimba_version_parts 0 0 0 0)
list(SUBLIST korimba_version_parts 0 4 korimba_version_parts)
string(JOIN "." CPACK_KORIMBA_VERSION_NUMBERS ${korimba_version_parts})
set(CPACK_KORIMBA_COPYRIGHT "${KORIMBA_COPYRIGHT}")
# Read by the installer script: the program of the Start menu entry, and the
# one whose icon "Apps & features" shows.
set(CPACK_KORIMBA_WINDOW_PROGRAM ${korimba_window_program})
if(korimba_window_program)
  set(CPACK_KORIMBA_ICON_PROGRAM ${korimba_window_program})
  # The installer and the uninstaller wear the program's icon.
  set(CPACK_KORIMBA_ICON_FILE ${PROJECT_SOURCE_DIR}/winapp/korimba.ico)
else()
  set(CPACK_KORIMBA_ICON_PROGRAM korimba-cli.exe)
endif()
include(CPack)
