# Running the Windows build's programs on the build machine: through Wine,
# with a Wine prefix of the build's own (made on first use), and with Wine's
# debug chatter off so that a test's output is the program's own.
find_program(KORIMBA_WINE NAMES wine wine64)
if(NOT KORIMBA_WINE)
  message(FATAL_ERROR "Wine is needed to run the Windows tests (scripts/setup.sh windows installs it)")
endif()
set(KORIMBA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(korimba_wine_run ${CMAKE_BINARY_DIR}/wine-run.sh)
file(WRITE ${korimba_wine_run}
"#!/bin/sh
# Runs a Windows program of this build under Wine.
WINEPREFIX='${KORIMBA_WINEPREFIX}'
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
# Wine names the files of Windows programs in the locale's character set: in
# a plain C locale a Japanese name would not survive, so UTF-8 is asked for
# unless the caller chose a UTF-8 locale (ja_JP.UTF-8 for code page 932).
case \"\${LC_ALL:-\${LC_CTYPE:-\${LANG:-}}}\" in
  *.UTF-8 | *.utf8 | *.UTF8 | *.utf-8) ;;
  *) LC_ALL=C.UTF-8; export LC_ALL ;;
esac
exec '${KORIMBA_WINE}' \"$@\"
")
file(CHMOD ${korimba_wine_run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${korimba_wine_run})
