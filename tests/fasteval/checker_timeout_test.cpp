// The focus of this file is quillo-check's --timeout: a line whose
// inspection runs longer than the time given is not inspected and gets the
// stopped message as its error line; the other lines are checked as ever;
// a time that is no positive number is refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/world.h"
#include "support/cp949.h"

namespace fs = std::filesystem;

namespace {

// Over a minute for the fast evaluation on a full board.
const char* const ENDLESS = "∀x∀y∀z∀u∀v∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ "
                            "((가운데(y, w, x) ∨ 가운데(v, z, u)) ∨ (∼왼쪽(x, w) ∨ 왼쪽(x, w))))";

struct CheckerRun {
    int status;      // exit status
    std::string out; // standard output and standard error, in that order
};

CheckerRun RunChecker(const std::string& arguments)
{
    CheckerRun run = {-1, ""};
    std::string command = std::string(QUILLO_CHECK_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A document of three lines (the endless one between two quick ones) on a
// full board.
std::string WriteDocument(const fs::path& dir)
{
    fs::create_directories(dir);
    std::string path = (dir / "long.sem").string();
    FILE* file = fopen(path.c_str(), "wb");
    fputs("** Editing this file is not recommended. **\r\n", file);
    fprintf(file, "%s\r\n%s\r\n%s\r\n**\r\n", Cp949("∀x (x ＝ x ∧ ∃y y ≠ x)").c_str(), Cp949(ENDLESS).c_str(),
            Cp949("원(x").c_str());
    for (int c = 0; c < GRID_CELLS; c++)
        fprintf(file, " %2d %2d\r\n", 1 + (c * 4 + c / 3) % KIND_MAX, 0);
    fclose(file);
    return path;
}

TEST(CheckerTimeout, ALineThatRunsTooLongGetsTheStoppedMessage)
{
    fs::path dir = fs::temp_directory_path() / ("quillo-timeout-" + std::to_string(getpid()));
    std::string path = WriteDocument(dir);
    const std::string expected =
        path + ":1: 1 1 1\n" + path + ":2: error: 조사를 중단했습니다.\n" + path + ":3: 0 0 0\n";
    for (const char* options : {"--timeout 0.3 ", "--timeout 0.3 -- "}) {
        CheckerRun run = RunChecker(options + path);
        EXPECT_EQ(run.status, 0) << options;
        EXPECT_EQ(run.out, expected) << options;
    }
    fs::remove_all(dir);
}

TEST(CheckerTimeout, ATimeThatIsNoPositiveNumberIsRefused)
{
    const char* const arguments[] = {"--timeout", "--timeout 0 x.sem", "--timeout -2 x.sem",
                                     "--timeout soon x.sem", "--timeout 1e400 x.sem", "--timeout nan x.sem"};
    for (const char* a : arguments) {
        CheckerRun run = RunChecker(a);
        EXPECT_EQ(run.status, 2) << a;
        EXPECT_NE(run.out.find("--timeout"), std::string::npos) << a << ": " << run.out;
    }
}

} // namespace
