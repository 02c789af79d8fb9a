# SPDX-License-Identifier: GPL-3.0-or-later
# The last test of a run (the clean-up of the fixture every test requires):
# the temporary folder that ctest gives the tests as TMPDIR must be empty.
# What a test left there is named, and removed so that the next run starts
# from an empty folder.
#
# Usage: cmake -DFOLDER=<the tests' TMPDIR> -P check_scratch.cmake
if(NOT IS_DIRECTORY "${FOLDER}")
  message(FATAL_ERROR "The tests' temporary folder ${FOLDER} is missing: run cmake again to make it.")
endif()
file(GLOB left LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*" "${FOLDER}/.*")
if(NOT left)
  message(STATUS "The tests left nothing in ${FOLDER}.")
  return()
endif()
foreach(name IN LISTS left)
  file(REMOVE_RECURSE "${FOLDER}/${name}")
endforeach()
list(JOIN left "\n  " names)
message(FATAL_ERROR "The tests left these in ${FOLDER} (removed now):\n  ${names}")
