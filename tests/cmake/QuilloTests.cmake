# SPDX-License-Identifier: GPL-3.0-or-later
# How the suite builds and registers its tests.
#
#   quillo_add_gui_test(<target> SOURCES <file>... [LIBS <library>...]
#                       [DEFINITIONS <definition>...] [DEPENDS <target>...]
#                       [TIMEOUT <seconds>] [VARIANTS_ONLY])
#       A GoogleTest program of the window program's code, run headless on
#       the toolkit's offscreen platform. Its main is tests/support/gui_main.cpp;
#       it links the test support (the whole program, tests/support/), the
#       test drivers (quillo_platform_testing) and GoogleTest. With
#       VARIANTS_ONLY its tests run only as quillo_gui_test_variant registers them.
#   quillo_add_unit_test(<target> SOURCES <file>... [LIBS <library>...]
#                        [DEFINITIONS <definition>...] [DEPENDS <target>...])
#       A GoogleTest program that needs no window system (GTest::gtest_main).
#   quillo_gui_test_variant(<target> SUFFIX <suffix> ENVIRONMENT <entry>... [TIMEOUT <seconds>])
#       The GUI program's tests again, named with the suffix, with more
#       environment (ENVIRONMENT_MODIFICATION entries).
#   quillo_scratch_tests(<test>...)
#       Tests made with add_test: the same environment as the others.
#
# Every test runs with TMPDIR (and the toolkit's XDG_RUNTIME_DIR) in the
# build tree, so what a test leaves behind stays out of the system's /tmp
# and is found by the last test of a run, tests_leave_nothing_behind, which
# names it and empties the folder. The user's configuration folder
# (XDG_CONFIG_HOME) is in that folder too: a test reads no setting of the
# user's, and one that writes a setting points XDG_CONFIG_HOME at a scratch
# folder of its own first. Screenshots go to the folder named by
# the compile definition QUILLO_TEST_OUTPUT_DIR (tests/support/test_output.h).

set(QUILLO_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
set(QUILLO_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
set(QUILLO_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-output)
file(MAKE_DIRECTORY ${QUILLO_TEST_TMPDIR} ${QUILLO_TEST_RUNTIME_DIR} ${QUILLO_TEST_OUTPUT_DIR})
# The toolkit wants its runtime folder to be its user's alone.
file(CHMOD ${QUILLO_TEST_RUNTIME_DIR} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# ENVIRONMENT_MODIFICATION of every test; the fixture ties each test to the check.
set(QUILLO_TEST_ENVIRONMENT
  "TMPDIR=set:${QUILLO_TEST_TMPDIR}"
  "XDG_RUNTIME_DIR=set:${QUILLO_TEST_RUNTIME_DIR}"
  "XDG_CONFIG_HOME=set:${QUILLO_TEST_TMPDIR}/config")
set(QUILLO_TEST_FIXTURE quillo_scratch)

# The tests given the environment with quillo_scratch_tests, for the check
# at the end of tests/CMakeLists.txt that no add_test went without it.
set_property(GLOBAL PROPERTY QUILLO_SCRATCH_TESTS "")

function(quillo_scratch_tests)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${QUILLO_TEST_ENVIRONMENT})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${QUILLO_TEST_FIXTURE})
    set_property(GLOBAL APPEND PROPERTY QUILLO_SCRATCH_TESTS "${CMAKE_CURRENT_SOURCE_DIR}|${test}")
  endforeach()
endfunction()

# Registers every test of a GoogleTest program at ctest time (the program is
# listed when ctest runs, so a build needs no display), with the suite's
# environment; GUI adds the offscreen platform.
function(_quillo_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GUI" "TIMEOUT;SUFFIX" "ENVIRONMENT")
  set(properties FIXTURES_REQUIRED ${QUILLO_TEST_FIXTURE})
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  set(list ${target}${arg_SUFFIX}_TESTS)
  gtest_discover_tests(${target} TEST_LIST ${list} TEST_SUFFIX "${arg_SUFFIX}" DISCOVERY_MODE PRE_TEST
                       PROPERTIES ${properties})

  # gtest_discover_tests splits a list given in PROPERTIES into separate
  # values, so the environment, a list, is set by a script of its own that
  # ctest runs after it has read the tests found.
  set(environment ${QUILLO_TEST_ENVIRONMENT})
  if(arg_GUI)
    list(APPEND environment "QT_QPA_PLATFORM=set:offscreen")
  endif()
  list(APPEND environment ${arg_ENVIRONMENT})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}${arg_SUFFIX}_environment.cmake)
  file(WRITE ${script}
    "if(${list})\n"
    "  set_tests_properties(\${${list}} PROPERTIES ENVIRONMENT_MODIFICATION [==[${environment}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

function(_quillo_test_target target main)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LIBS;DEFINITIONS;DEPENDS")
  add_executable(${target} ${arg_SOURCES} ${main})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${arg_LIBS})
  if(arg_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${target} ${arg_DEPENDS})
  endif()
endfunction()

function(quillo_add_gui_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "VARIANTS_ONLY" "TIMEOUT" "SOURCES;LIBS;DEFINITIONS;DEPENDS")
  _quillo_test_target(${target} ${PROJECT_SOURCE_DIR}/tests/support/gui_main.cpp
    SOURCES ${arg_SOURCES}
    LIBS ${arg_LIBS} quillo_test_support quillo_platform_testing GTest::gtest
    DEFINITIONS ${arg_DEFINITIONS} QUILLO_TEST_OUTPUT_DIR="${QUILLO_TEST_OUTPUT_DIR}"
    DEPENDS ${arg_DEPENDS})
  if(NOT arg_VARIANTS_ONLY)
    _quillo_discover_tests(${target} GUI TIMEOUT ${arg_TIMEOUT})
  endif()
endfunction()

# The tests of a GUI test program once more, each name with SUFFIX, in an
# environment of their own on top of the suite's (ENVIRONMENT: entries of
# ENVIRONMENT_MODIFICATION, such as "QT_SCALE_FACTOR=set:2").
function(quillo_gui_test_variant target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUFFIX;TIMEOUT" "ENVIRONMENT")
  _quillo_discover_tests(${target} GUI SUFFIX ${arg_SUFFIX} TIMEOUT ${arg_TIMEOUT} ENVIRONMENT ${arg_ENVIRONMENT})
endfunction()

function(quillo_add_unit_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS;DEFINITIONS;DEPENDS")
  _quillo_test_target(${target} ""
    SOURCES ${arg_SOURCES}
    LIBS ${arg_LIBS} GTest::gtest_main
    DEFINITIONS ${arg_DEFINITIONS}
    DEPENDS ${arg_DEPENDS})
  _quillo_discover_tests(${target})
endfunction()
