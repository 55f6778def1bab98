# The tests of the Windows cross build, run under wine (the build's
# CMAKE_CROSSCOMPILING_EMULATOR, scripts/wine-run.sh). A wine start costs
# seconds, so each test program is one test that runs all its cases in one
# process, with its results in wine-results/<program>.xml, instead of one
# process per case. The cases known to fail under wine are left out here,
# each with its reason; the Linux build runs them all.

# <program> -> the cases left out under wine (gtest filter patterns); none
# at present.
#
# Fonts: Qt's offscreen plugin, which the screen tests run on, finds no
# font on Windows (it looks in Qt's own lib/fonts, which no Windows Qt
# ships, or in QT_QPA_FONTDIR) and then measures every caption in a
# stand-in, which made ten layout checks fail. scripts/windows-build.sh
# gives it the fonts wine offers the program (QT_QPA_FONTDIR in the wine
# prefix's environment); with them the checks pass, as they do in Qt's
# Windows plugin under wine.
#
# Serial ports: wine 8.0's WaitCommEvent on a pseudo-terminal never
# completes, so Qt SerialPort's Windows backend reads nothing there. No test
# of this build opens a real serial port (they use the line in memory); the
# serial path on Windows is for a Windows machine to prove.

# Replaces GoogleTest's discovery for this tree: gtest_discover_tests(<program>
# [DISCOVERY_TIMEOUT s] [PROPERTIES key value ...]) adds the one test
# <program>. TIMEOUT is the whole program's; an ENVIRONMENT of
# QT_QPA_PLATFORM=offscreen becomes "-platform offscreen", given on the
# command line since wine passes no QT_ variables on.
function(gtest_discover_tests target)
  cmake_parse_arguments(D "" "DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  # A path without a drive: relative to the test's folder, where it runs.
  file(RELATIVE_PATH results ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR}/wine-results)
  set(args --gtest_output=xml:${results}/${target}.xml)
  set(left_out "${k9t_under_wine_left_out_${target}}")
  if(left_out)
    list(JOIN left_out ":" filter)
    list(APPEND args "--gtest_filter=-${filter}")
  endif()
  set(properties "")
  set(key "")
  foreach(item IN LISTS D_PROPERTIES)
    if(key STREQUAL "")
      set(key ${item})
      continue()
    endif()
    if(key STREQUAL "ENVIRONMENT" AND item MATCHES "QT_QPA_PLATFORM=offscreen")
      list(APPEND args -platform offscreen)
    elseif(NOT key STREQUAL "TIMEOUT")
      list(APPEND properties ${key} "${item}")
    endif()
    set(key "")
  endforeach()
  add_test(NAME ${target} COMMAND ${target} ${args})
  set_tests_properties(${target} PROPERTIES TIMEOUT 900 ${properties})
endfunction()
