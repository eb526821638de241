# Running the Windows build's programs on the build machine: through Wine,
# with a Wine prefix of the build's own (made on first use) whose server and
# services run once for a whole test run (cmake/wine-run.sh.in), and with
# Wine's "fixme:" chatter off; its errors stay in the tests' output.
# Wine's own loader rather than Debian's wrapper, which warns on every run
# about a missing 32-bit Wine unless all of Wine's messages are off.
find_program(KORIMBA_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KORIMBA_WINE NAMES wine wine64)
if(NOT KORIMBA_WINE)
  message(FATAL_ERROR "Wine is needed to run the Windows tests (scripts/setup.sh windows installs it)")
endif()
set(KORIMBA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
find_program(KORIMBA_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KORIMBA_WINESERVER NAMES wineserver64 wineserver)
if(NOT KORIMBA_WINESERVER)
  message(FATAL_ERROR "Wine's wineserver is needed to run the Windows tests (scripts/setup.sh windows installs it)")
endif()
set(korimba_wine_run ${CMAKE_BINARY_DIR}/wine-run.sh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${korimba_wine_run} @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${korimba_wine_run})

# A test that makes a Wine prefix of its own (some 700 MB while it runs, Wine
# copying its libraries into each) takes one of two slots, so that at most
# two such prefixes exist at a time, however many tests ctest runs at once:
# the build's disk stays within bounds on any machine.
function(korimba_wine_prefix_slot test)
  get_property(taken GLOBAL PROPERTY korimba_wine_prefix_slots_taken)
  if(NOT taken)
    set(taken 0)
  endif()
  math(EXPR slot "${taken} % 2")
  math(EXPR taken "${taken} + 1")
  set_property(GLOBAL PROPERTY korimba_wine_prefix_slots_taken ${taken})
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK wine_prefix_slot_${slot})
endfunction()
