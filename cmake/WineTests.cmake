# Registers Windows test programs with ctest. ctest runs them through CMAKE_CROSSCOMPILING_EMULATOR
# (cmake/wine-exec.sh) in the build tree's own Wine prefix, under the Xvfb display that the
# `wine_session` fixture starts and stops.
set(WINE_STATE_DIR ${CMAKE_BINARY_DIR}/wine)
# The shipped i686 build runs in a 32-bit prefix (through qemu-user here), the x86-64 one natively.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(WINE_ARCH win32)
else()
  set(WINE_ARCH win64)
endif()
# Recorded for wine-exec.sh, which starts a session of its own when a program is run by hand.
file(WRITE ${WINE_STATE_DIR}/arch "${WINE_ARCH}\n")

# The session's prefix has a player: the stand-in control, in the build's own architecture.
add_test(NAME wine_session_start
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-session.sh start ${WINE_STATE_DIR} ${WINE_ARCH}
    $<TARGET_FILE:flash_player_9_0_0>)
add_test(NAME wine_session_stop
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-session.sh stop ${WINE_STATE_DIR})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session)

# The shipped 32-bit build also runs on 64-bit Windows: a session of its own, with a 64-bit prefix
# that runs it through WoW64 and has the stand-in player where a 32-bit player is put there.
if(WINE_ARCH STREQUAL "win32")
  set(WOW64_STATE_DIR ${CMAKE_BINARY_DIR}/wine-wow64)
  file(WRITE ${WOW64_STATE_DIR}/arch "wow64\n")
  add_test(NAME wow64_session_start
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-session.sh start ${WOW64_STATE_DIR} wow64
      $<TARGET_FILE:flash_player_9_0_0>)
  add_test(NAME wow64_session_stop
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-session.sh stop ${WOW64_STATE_DIR})
  set_tests_properties(wow64_session_start PROPERTIES FIXTURES_SETUP wow64_session TIMEOUT 600)
  set_tests_properties(wow64_session_stop PROPERTIES FIXTURES_CLEANUP wow64_session)
endif()

# add_wine_test(<target> [NAME test-name] [TIMEOUT seconds] [ARGS args...] [ENVIRONMENT VAR=value...]
#               [OUTPUT_TO_FILE] [WRAPPER script] [WOW64])
# Adds a Windows test program as one ctest test that runs under Wine in the build tree's prefix
# (with WOW64, in the 32-bit tree's 64-bit prefix). The tests share a prefix, so they run one at a
# time. OUTPUT_TO_FILE is for programs whose
# cases make the system start processes that outlive them (the Windows Installer): those inherit
# the program's output, and ctest would wait on its pipe until they end, so the output goes
# through a file. WRAPPER runs the program through a script (given wine-exec.sh and the program)
# that sets up what the cases need outside Wine.
function(add_wine_test target)
  cmake_parse_arguments(ARG "OUTPUT_TO_FILE;WOW64" "NAME;TIMEOUT;WRAPPER" "ARGS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_WRAPPER)
    add_test(NAME ${ARG_NAME} COMMAND bash ${ARG_WRAPPER}
      ${CMAKE_SOURCE_DIR}/cmake/wine-exec.sh $<TARGET_FILE:${target}> ${ARG_ARGS})
  elseif(ARG_OUTPUT_TO_FILE)
    add_test(NAME ${ARG_NAME} COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/output-to-file.sh
      ${CMAKE_SOURCE_DIR}/cmake/wine-exec.sh $<TARGET_FILE:${target}> ${ARG_ARGS})
  else()
    add_test(NAME ${ARG_NAME} COMMAND ${target} ${ARG_ARGS})
  endif()
  if(ARG_WOW64)
    set(session wow64_session)
    set(state_dir ${WOW64_STATE_DIR})
  else()
    set(session wine_session)
    set(state_dir ${WINE_STATE_DIR})
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES
    FIXTURES_REQUIRED ${session}
    RESOURCE_LOCK ${session}_prefix
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "WINE_STATE_DIR=${state_dir};${ARG_ENVIRONMENT}")
endfunction()
