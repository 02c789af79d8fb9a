// SPDX-License-Identifier: GPL-3.0-or-later
// Where tests put the pictures they take with TestSavePng: the folder
// QUILLO_TEST_OUTPUT_DIR of the build tree, which tests/cmake/QuilloTests.cmake
// names for every GUI test and makes. The pictures stay there after the
// run, to be looked at; nothing of a test goes to the system's /tmp.
#pragma once

#include <string>

#ifndef QUILLO_TEST_OUTPUT_DIR
#error "QUILLO_TEST_OUTPUT_DIR is not defined: build the test with quillo_add_gui_test"
#endif

// The path of the picture `name` in the output folder.
inline std::string TestOutputPath(const std::string& name) { return std::string(QUILLO_TEST_OUTPUT_DIR "/") + name; }
