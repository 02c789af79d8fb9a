// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-check --find-world, in this process and as a teacher runs it: the
// world it writes (where, with which lines, true for every sentence line,
// with the fewest changes), a file whose sentences cannot all be true, lines
// that are no sentences, and the files and command lines it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/inspect.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "support/check_command.h"
#include "support/cp949.h"
#include "support/scratch_folder.h"
#include "tests/support/test_context.h"

namespace {

struct Object {
    int cell, kind, label;
};

// A document of the given lines (UTF-8) and objects.
void WriteDocument(const std::string& path, const std::vector<const char*>& lines, const std::vector<Object>& objects)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("** Editing this file is not recommended. **\r\n", file);
    for (const char* line : lines)
        fprintf(file, "%s\r\n", Cp949(line).c_str());
    fputs("**\r\n", file);
    for (int c = 0; c < GRID_CELLS; c++) {
        int kind = 0, label = 0;
        for (const Object& o : objects)
            if (o.cell == c)
                kind = o.kind, label = o.label;
        fprintf(file, " %2d %2d\r\n", kind, label);
    }
    fclose(file);
}

bool Exists(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file)
        fclose(file);
    return file != nullptr;
}

// A small circle a at column 4 and a large square b at column 1: the lines
// want a large, b right of a and a left of a new name c. The least is two
// squares: a new large object a left of b, and the old a made c (kind and
// name on one square); every way that keeps a where it is needs a move of b.
const std::vector<const char*> LINES = {"크다(a)", "오른쪽(b, a)", "", "원(x)", "왼쪽(a, c)"};
const std::vector<Object> OBJECTS = {{MakeCellIndex(4, 4), 3, 1}, {MakeCellIndex(1, 4), 4, 2}};

TEST(FindWorldCommand, WritesTheNearestWorldBesideTheFile)
{
    ScratchFolder folder("quillo-find-world");
    std::string path = folder / "kim.sem";
    WriteDocument(path, LINES, OBJECTS);
    CheckCommandRun run = RunCheckInProcess({"--find-world", path});
    std::string written = folder / "kim-world.sem";
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, written + ": 2 squares changed\n");
    // The line with a free variable is named; the blank line is not.
    EXPECT_EQ(run.err, "quillo-check: " + path + ":4: not a sentence, ignored\n");

    ClearGrid(TestContext().world);
    ASSERT_EQ(LoadSemFile(TestContext().world, written.c_str()), 1);
    ASSERT_EQ(LastSemLoadOutcome(), SEM_LOADED);
    ASSERT_EQ(FormulaLines.count, (int)LINES.size());
    for (size_t i = 0; i < LINES.size(); i++)
        EXPECT_EQ(FormulaLines.lines[i], Cp949(LINES[i])) << i;
    for (int i : {0, 1, 4}) {
        InspectionResult result = {0, 0, 0};
        ASSERT_EQ(InspectLine(TestContext(), FormulaLines.lines[i], &result), 1) << i;
        EXPECT_EQ(result.isTrue, 1) << i;
    }
}

TEST(FindWorldCommand, OutputGoesWhereAsked)
{
    ScratchFolder folder("quillo-find-world");
    std::string path = folder / "kim.sem", target = folder / "answer.sem";
    WriteDocument(path, {"∃x 삼각형(x)"}, {});
    CheckCommandRun run = RunCheckInProcess({"--find-world", path, "--output", target});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, target + ": 1 square changed\n");
    EXPECT_TRUE(Exists(target));
    EXPECT_FALSE(Exists(folder / "kim-world.sem"));
}

TEST(FindWorldCommand, NoWorldWritesNothing)
{
    ScratchFolder folder("quillo-find-world");
    std::string path = folder / "kim.sem";
    WriteDocument(path, {"원(a)", "∀x ∼원(x)"}, OBJECTS);
    CheckCommandRun run = RunCheckInProcess({"--find-world", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quillo-check: " + path + ": no world makes every sentence line true\n");
    EXPECT_FALSE(Exists(folder / "kim-world.sem"));
}

TEST(FindWorldCommand, RefusedFilesAndCommandLines)
{
    ScratchFolder folder("quillo-find-world");
    std::string damaged = folder / "damaged.sem";
    FILE* file = fopen(damaged.c_str(), "wb");
    fputs("** Editing this file is not recommended. **\r\n원\r\n**\r\nnot a cell\r\n", file);
    fclose(file);
    std::string good = folder / "good.sem";
    WriteDocument(good, {"원(a)"}, OBJECTS);
    const std::vector<std::vector<std::string>> refused = {
        {"--find-world", folder / "missing.sem"},
        {"--find-world", damaged},
        {"--find-world"},
        {"--find-world", good, "--output"},
        {"--find-world", good, "--output", ""},
        {"--find-world", good, "--exit", "x"},
        {"--find-world", good, good},
        {"--find-world", good, "--force"}, // --force is for an --output PATH
        {"--find-world", good, "--output", folder / "x.sem", "--force", "--force"},
    };
    for (const auto& arguments : refused) {
        CheckCommandRun run = RunCheckInProcess(arguments);
        EXPECT_EQ(run.status, 2) << arguments.size() << " " << run.err;
        EXPECT_NE(run.err, "");
    }
    EXPECT_FALSE(Exists(folder / "good-world.sem"));
    EXPECT_FALSE(Exists(folder / "damaged-world.sem"));
    EXPECT_FALSE(Exists(folder / "x.sem"));
}

// The installed program's exit status and output, as a script sees them.
TEST(FindWorldCommand, ProgramRunAsAChild)
{
    ScratchFolder folder("quillo-find-world");
    std::string path = folder / "kim.sem";
    WriteDocument(path, {"원(a)", "∀x ∼원(x)"}, OBJECTS);
    std::string command = std::string(QUILLO_CHECK_PATH) + " --find-world '" + path + "' 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(system(command.c_str())), 1);
    WriteDocument(path, LINES, OBJECTS);
    EXPECT_EQ(WEXITSTATUS(system(command.c_str())), 0);
    EXPECT_TRUE(Exists(folder / "kim-world.sem"));
}

} // namespace
