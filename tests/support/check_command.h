// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-check's command line run inside the test's own process, so that a
// test may first install what the process shares (a fake evaluation clock,
// the world), and read back what it printed on each stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_context.h"
#include "tools/quillo_check.h"

struct CheckCommandRun {
    int status;      // RunCheckCommand's exit status; -1 when it could not be run
    std::string out; // what it wrote to standard output
    std::string err; // what it wrote to standard error
};

// Everything written to file, which is then closed.
inline std::string ReadBackAndClose(FILE* file)
{
    std::string text;
    rewind(file);
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

// Runs `quillo-check arguments...` through RunCheckCommand, on the test's
// context's clock (a FakeEvaluationClock's, when the test set one).
inline CheckCommandRun RunCheckInProcess(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quillo-check");
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    if (out == nullptr || err == nullptr) {
        if (out != nullptr)
            fclose(out);
        if (err != nullptr)
            fclose(err);
        return {-1, "", "no temporary file"};
    }
    int status = RunCheckCommand((int)arguments.size(), argv.data(), out, err, TestContext().clock);
    std::string outText = ReadBackAndClose(out);
    return {status, outText, ReadBackAndClose(err)};
}
