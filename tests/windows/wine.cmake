# The Windows build's tests run under Wine, in one throw-away prefix made at
# the start of the run (the fixture "wine-prefix") and removed at its end.
# Each test runs inside scripts/lab, so that nothing a Windows program sends
# can leave the lab, with a wineserver of its own that ends with it
# (scripts/wine run); tests take turns on the prefix.
set(PLIM_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(wine ${PROJECT_SOURCE_DIR}/scripts/wine --prefix ${PLIM_WINE_PREFIX})

add_test(NAME windows.wine_prefix_made COMMAND ${PROJECT_SOURCE_DIR}/scripts/lab -- ${wine} create)
set_tests_properties(windows.wine_prefix_made PROPERTIES
  FIXTURES_SETUP wine-prefix RESOURCE_LOCK wine-prefix LABELS "windows;lab" TIMEOUT 180)
add_test(NAME windows.wine_prefix_removed COMMAND ${wine} remove)
set_tests_properties(windows.wine_prefix_removed PROPERTIES
  FIXTURES_CLEANUP wine-prefix RESOURCE_LOCK wine-prefix LABELS windows TIMEOUT 60)

# plim_wine_test(NAME
#                COMMAND program args...     a .exe, or a script that runs
#                                            scripts/wine --prefix
#                                            "$PLIM_WINE_PREFIX" itself
#                [LAB_OPTIONS opts...] [DISPLAY] [WM]
#                [LABELS labels...] [TIMEOUT seconds])
function(plim_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "DISPLAY;WM" "TIMEOUT" "COMMAND;LAB_OPTIONS;LABELS")
  set(command ${PROJECT_SOURCE_DIR}/scripts/lab ${ARG_LAB_OPTIONS} --)
  if(ARG_DISPLAY OR ARG_WM)
    list(APPEND command ${PROJECT_SOURCE_DIR}/scripts/with-x)
    if(ARG_WM)
      list(APPEND command --wm)
    endif()
    list(APPEND command --)
  endif()
  list(GET ARG_COMMAND 0 program)
  if(program MATCHES "\\.exe$" OR program MATCHES "^\\$<TARGET_FILE:")
    list(APPEND command ${wine} run --)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  add_test(NAME ${name} COMMAND ${command} ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "windows;lab;${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    FIXTURES_REQUIRED wine-prefix RESOURCE_LOCK wine-prefix
    ENVIRONMENT "PLIM_WINE_PREFIX=${PLIM_WINE_PREFIX};PLIM_BUILD_DIR=${PROJECT_BINARY_DIR};PLIM_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
