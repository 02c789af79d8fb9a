// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-check's grading modes, run as the teacher runs them, in the test's
// own process: the class in class/ (a right student, a wrong one with a
// comma in the name, one whose world lacks a name the key uses, a damaged
// file; Hangul and ASCII names) graded against key.sem in each mode, the
// report compared with the one in expected/ and the CSV table read back by
// Python's csv module. Then the exit statuses, the key's own faults, the
// command line's errors and the CSV writer's quoting.
#include <gtest/gtest.h>
#include <sched.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/inspect.h"
#include "document/user_report.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "support/check_command.h"
#include "grade_fixture.h"
#include "support/cp949.h"
#include "support/fake_clock.h"
#include "support/random_corpus.h"
#include "support/scratch_folder.h"
#include "tools/csv_writer.h"
#include "tools/normal_form.h"
#include "tests/support/test_context.h"

namespace {


// quillo-check with these arguments, run in the fixture's folder so that
// the names it prints are the fixture's relative ones.
CheckCommandRun RunInFixture(std::vector<std::string> arguments)
{
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(FIXTURE.c_str()) != 0)
        return {-1, "", "cannot set up the run"};
    CheckCommandRun run = RunCheckInProcess(std::move(arguments));
    EXPECT_EQ(chdir(here), 0);
    return run;
}

// zoe.sem with its one line (원(a), 5 bytes after the 45 of the header
// line) replaced by this one (UTF-8).
std::string ZoeWithLine(const char* line)
{
    return ReadFile(FIXTURE + "/class/zoe.sem").replace(45, 5, Cp949(line));
}

struct ModeCase {
    const char* name; // expected/NAME.out, .err and .csv.rows
    std::vector<std::string> arguments;
};

// Every occurrence of `from` in text replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class GradeClass : public ::testing::TestWithParam<ModeCase> {};

// Each mode on the whole class folder: the report and the messages as in
// expected/ (where the distinguishing worlds' folder is WORLDS), status 2
// for the damaged file, and the CSV table with the same marks.
TEST_P(GradeClass, ReportAndTableAreTheExpectedOnes)
{
    ScratchFolder scratch("quillo-grade");
    std::string csv = (scratch.path / "class.csv").string();
    std::string worlds = (scratch.path / "worlds").string();
    std::filesystem::create_directory(worlds);
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.insert(arguments.end(), {"--csv", csv, "class", "--worlds", worlds});
    if (arguments[2] != "--translation")
        arguments.resize(arguments.size() - 2);
    CheckCommandRun run = RunInFixture(arguments);
    std::string expected = FIXTURE + "/expected/" + GetParam().name;
    EXPECT_EQ(Replaced(run.out, worlds, "WORLDS"), ReadFile(expected + ".out"));
    EXPECT_EQ(run.err, ReadFile(expected + ".err"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(RowsReadByPython(csv), ReadFile(expected + ".csv.rows"));
}

INSTANTIATE_TEST_SUITE_P(Modes, GradeClass,
                         ::testing::Values(ModeCase{"all-true", {"--all-true"}},
                                           ModeCase{"world", {"--key", "key.sem", "--world"}},
                                           ModeCase{"translation", {"--key", "translation-key.sem", "--translation"}}),
                         [](const auto& info) { return Replaced(info.param.name, "-", "_"); });

TEST(GradeStatus, EveryFileGradedIsStatusZeroWhateverTheScores)
{
    CheckCommandRun run = RunInFixture({"--key", "key.sem", "--world", "class/이, 영희.sem", "class/zoe.sem"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("class/이, 영희.sem\n  맞음 2 / 전체 5\n"), std::string::npos) << run.out;
}

// A folder that holds the key grades everything but the key; files are
// taken in the byte order of their names whatever order they are listed in.
TEST(GradeStatus, TheKeyInTheFolderIsNotGraded)
{
    CheckCommandRun run = RunInFixture({"--world", "class", "--key", "class/김민수.sem"});
    EXPECT_EQ(run.out.find("class/김민수.sem\n"), std::string::npos) << run.out;
    size_t zoe = run.out.find("class/zoe.sem\n"), lee = run.out.find("class/이, 영희.sem\n");
    EXPECT_NE(zoe, std::string::npos);
    EXPECT_NE(lee, std::string::npos);
    EXPECT_LT(zoe, lee);
}

// A key that cannot serve stops the run before any student is graded.
TEST(GradeKey, AKeyThatCannotServeIsAnErrorBeforeGrading)
{
    ScratchFolder scratch("quillo-grade-key");
    std::string noSentence = (scratch.path / "empty.sem").string();
    std::ofstream(noSentence, std::ios::binary) << ZoeWithLine("원(x)");
    struct Case {
        std::string key;
        std::string message;
    } cases[] = {
        {"class/최서연.sem", "answer key class/최서연.sem: damaged file, not a readable .sem document; nothing graded\n"},
        {"missing.sem", "answer key missing.sem: cannot open: No such file or directory; nothing graded\n"},
        {noSentence, "answer key " + noSentence + ": no sentence to grade; nothing graded\n"},
    };
    for (const Case& c : cases) {
        CheckCommandRun run = RunInFixture({"--key", c.key, "--world", "class"});
        EXPECT_EQ(run.status, 2) << c.key;
        EXPECT_EQ(run.out, "") << c.key;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(GradeKey, AKeySentenceThatCannotBeInspectedInTheKeysWorldIsAnError)
{
    CheckCommandRun run = RunInFixture({"--key", "class/zoe.sem", "--world", "class/김민수.sem"});
    EXPECT_EQ(run.status, 0) << run.err; // zoe's one line is a true sentence: a usable key
    ScratchFolder scratch("quillo-grade-key");
    std::string key = (scratch.path / "key.sem").string();
    // d is borne by no object of the key's world.
    std::ofstream(key, std::ios::binary) << ZoeWithLine("사각형(d)");
    run = RunInFixture({"--key", key, "--world", "class/김민수.sem"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(": line 1 cannot be inspected in the key's world: "), std::string::npos) << run.err;
}

TEST(GradeCommandLine, WrongCommandLinesAreRefusedWithStatusTwo)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--csv", "x.csv", "class"}, "choose one exercise"},
        {{"--all-true", "--world", "--key", "key.sem", "class"}, "choose one exercise"},
        {{"--world", "class"}, "--world needs the answer key"},
        {{"--all-true", "--key", "key.sem", "class"}, "takes no --key"},
        {{"--all-true"}, "no files to grade"},
        {{"--all-true", "class", "--csv"}, "--csv needs a file name"},
        {{"--all-true", "--timeout", "-1", "class"}, "--timeout needs a number"},
        {{"--all-true", "--timeout", "soon", "class"}, "--timeout needs a number"},
        {{"--all-true", "--bogus", "class"}, "unknown option --bogus"},
        {{"--all-true", "--force", "class"}, "--force is for --csv TABLE only"},
    };
    for (const Case& c : cases) {
        CheckCommandRun run = RunInFixture(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

void DropReport(int, const char*) {}

// The document's two lines inspected in its world: 1 when both could be
// inspected and have different truth values.
int LinesDifferIn(const std::string& path)
{
    ReportSink previous = SetReportSink(DropReport);
    ClearGrid(TestContext().world);
    InspectionResult first = {0, 0, 0}, second = {0, 0, 0};
    int differ = LoadSemFile(TestContext().world, path.c_str()) && LastSemLoadOutcome() == SEM_LOADED && FormulaLines.count == 2 &&
                 InspectLine(TestContext(), FormulaLines.lines[0], &first) && InspectLine(TestContext(), FormulaLines.lines[1], &second) &&
                 first.sentence && second.sentence && first.isTrue != second.isTrue;
    SetReportSink(previous);
    return differ;
}

// The worlds written for the wrong translations: one per wrong line that is
// a sentence, named after the student's file and the line, and in each the
// student's line and the key's have different values. Written beside the
// student's file by default, and not graded when the folder is graded again.
TEST(GradeTranslation, EachDistinguishingWorldTellsTheTwoLinesApart)
{
    ScratchFolder scratch("quillo-grade-worlds");
    std::filesystem::copy(FIXTURE + "/class", scratch.path / "class");
    std::string folder = (scratch.path / "class").string();
    std::string key = FIXTURE + "/translation-key.sem";
    CheckCommandRun run = RunInFixture({"--key", key, "--translation", folder});
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find('-') != std::string::npos)
            written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"이, 영희-2.sem", "이, 영희-4.sem"}));
    for (const std::string& name : written) {
        EXPECT_TRUE(LinesDifferIn(folder + "/" + name)) << name;
        EXPECT_NE(run.out.find("    다른 세계: " + folder + "/" + name + "\n"), std::string::npos) << run.out;
    }
    // Graded again, the worlds are recognised and left out, and the report says so.
    CheckCommandRun again = RunInFixture({"--key", key, "--translation", folder});
    std::string left;
    for (const std::string& name : written)
        left += "채점하지 않음: " + folder + "/" + name + " — " + folder + "/이, 영희.sem " + name.substr(name.size() - 5, 1) +
                "행의 다른 세계\n";
    size_t summary = run.out.find("반 요약");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_EQ(again.out, run.out.substr(0, summary) + left + "\n" + run.out.substr(summary));
}

// A student whose name looks like another's world: lee-4.sem beside
// lee.sem, a student's file of its own (any number of lines, not the
// content of a world). It is graded in every mode; --translation writes
// lee.sem's world of line 4 under another name and leaves lee-4.sem as it
// was; a second run rewrites that world in place and leaves it out.
TEST(GradeTranslation, AStudentNamedLikeAWorldIsGradedAndKeptWhole)
{
    ScratchFolder scratch("quillo-grade-names");
    std::filesystem::path folder = scratch.path / "class";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(FIXTURE + "/class/이, 영희.sem", folder / "lee.sem");
    std::filesystem::copy_file(FIXTURE + "/class/김민수.sem", folder / "lee-4.sem");
    std::string lee4 = ReadFile((folder / "lee-4.sem").string());
    std::string f = folder.string();
    std::string key = FIXTURE + "/translation-key.sem";
    std::vector<std::vector<std::string>> modes = {
        {"--all-true"}, {"--key", FIXTURE + "/key.sem", "--world"}, {"--key", key, "--translation"}};
    for (std::vector<std::string> arguments : modes) {
        arguments.push_back(f);
        CheckCommandRun run = RunInFixture(arguments);
        EXPECT_NE(run.out.find(f + "/lee-4.sem\n  맞음 "), std::string::npos) << arguments[0] << run.out;
        EXPECT_EQ(run.out.find("채점하지 않음"), std::string::npos) << run.out;
    }
    EXPECT_EQ(ReadFile((folder / "lee-4.sem").string()), lee4);
    std::string world = f + "/lee-4 (2).sem";
    EXPECT_TRUE(LinesDifferIn(world));
    EXPECT_TRUE(LinesDifferIn(f + "/lee-2.sem"));

    CheckCommandRun again = RunInFixture({"--key", key, "--translation", f});
    EXPECT_EQ(ReadFile((folder / "lee-4.sem").string()), lee4);
    EXPECT_NE(again.out.find(f + "/lee-4.sem\n  맞음 "), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("    다른 세계: " + world + "\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("채점하지 않음: " + world + " — " + f + "/lee.sem 4행의 다른 세계\n"), std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("채점하지 않음: " + f + "/lee-2.sem — "), std::string::npos) << again.out;
    EXPECT_FALSE(std::filesystem::exists(folder / "lee-4 (3).sem"));
}

// A pair the engine cannot decide within --timeout is undecided: neither
// right nor wrong, ? in the table, no world written, and the file counts as
// graded (status 0).
TEST(GradeTranslation, APairNotDecidedInTimeIsUndecided)
{
    ScratchFolder scratch("quillo-grade-undecided");
    // Proving these the same takes the engine many seconds (three nested
    // quantifiers over a three-place predicate; the second line's added
    // part is never true, which no rewriting of the lines shows).
    std::string key = (scratch.path / "key.sem").string();
    std::string student = (scratch.path / "kim.sem").string();
    std::ofstream(key, std::ios::binary) << ZoeWithLine("∀x ∀y ∀z (가운데(x, y, z) → 가운데(x, z, y))");
    std::ofstream(student, std::ios::binary)
        << ZoeWithLine("∀x ∀y ∀z (가운데(x, y, z) → (가운데(x, z, y) ∨ (원(x) ∧ ∼원(x))))");
    std::string csv = (scratch.path / "class.csv").string();
    FakeEvaluationClock clock(1000); // a second passes at each reading: the search is stopped at its first look
    CheckCommandRun run = RunInFixture({"--key", key, "--translation", "--timeout", "0.05", "--csv", csv, student});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("  맞음 0 / 전체 1\n  1행 판정 못함: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("시간 안에 판정하지 못함"), std::string::npos) << run.out;
    EXPECT_EQ(RowsReadByPython(csv), "[\"파일\", \"맞음\", \"전체\", \"1\"]\n[\"" + student + "\", \"0\", \"1\", \"?\"]\n");
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "kim-1.sem"));
}

// A pair that needs two searches (the lines say the same: neither a board
// with the student's line true and the key's false, nor the other way) has
// one time limit for both. On the driven clock each search of these takes
// two seconds (a reading as it starts, one as it ends): within a limit of
// 3 s the first answer comes in time and the second does not, so the pair
// is undecided, though each search alone took less than the limit.
TEST(GradeTranslation, APairsSearchesShareOneTimeLimit)
{
    ScratchFolder scratch("quillo-grade-pair-time");
    std::string key = (scratch.path / "key.sem").string();
    std::string student = (scratch.path / "kim.sem").string();
    std::ofstream(key, std::ios::binary) << ZoeWithLine("∃x 원(x)");
    std::ofstream(student, std::ios::binary) << ZoeWithLine("∃x (원(x) ∨ (원(x) ∧ 크다(x)))");
    struct Case {
        const char* timeout;
        const char* marks;
    } cases[] = {{"3", "?"}, {"600", "O"}, {"0", "O"}};
    for (const Case& c : cases) {
        std::string csv = (scratch.path / "class.csv").string();
        FakeEvaluationClock clock(1000);
        CheckCommandRun run = RunInFixture({"--key", key, "--translation", "--timeout", c.timeout, "--csv", csv, "--force", student});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(RowsReadByPython(csv), "[\"파일\", \"맞음\", \"전체\", \"1\"]\n[\"" + student + "\", \"" +
                                             (c.marks[0] == 'O' ? "1" : "0") + "\", \"1\", \"" + c.marks + "\"]\n")
            << c.timeout << run.out;
    }
}

// A document of these lines (UTF-8) on a board whose first `objects`
// squares hold an object each.
std::string WriteBoard(const std::string& path, const std::vector<const char*>& lines, int objects)
{
    std::string text = "** Editing this file is not recommended. **\r\n";
    for (const char* line : lines)
        text += Cp949(line) + "\r\n";
    text += "**\r\n";
    for (int c = 0; c < GRID_CELLS; c++) {
        char cell[16];
        snprintf(cell, sizeof cell, " %2d %2d\r\n", c < objects ? 1 + (c * 4 + c / 3) % KIND_MAX : 0, 0);
        text += cell;
    }
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Every graded line has 10 seconds unless --timeout says otherwise, and
// --timeout 0 sets no limit: a line whose inspection runs out of it is
// undecided (? in the table, neither right nor wrong), the other lines are
// graded as ever and the file counts as graded. A key sentence that runs
// out of it in the key's world makes the key unusable. On the driven clock
// each poll finds a second more passed: the four-quantifier line is polled
// about 15 times on a full board and never on a board of two objects.
TEST(GradeTimeLimit, EveryGradedLineHasTenSecondsUnlessTheTimeoutSaysOtherwise)
{
    const char* quick = "∀x (x ＝ x ∧ ∃y y ≠ x)";
    const char* polled = "∀x∀y∀z∀u (((∼더크다(x, y) ∧ ∼더작다(x, y)) ∨ (∼더크다(x, z) ∧ ∼더작다(x, z))) ∨ "
                         "(((∼더크다(x, u) ∧ ∼더작다(x, u)) ∨ (∼더크다(y, z) ∧ ∼더작다(y, z))) ∨ "
                         "((∼더크다(y, u) ∧ ∼더작다(y, u)) ∨ (∼더크다(z, u) ∧ ∼더작다(z, u)))))";
    ScratchFolder scratch("quillo-grade-time");
    std::string student = WriteBoard((scratch.path / "kim.sem").string(), {quick, polled}, GRID_CELLS);
    std::string key = WriteBoard((scratch.path / "key.sem").string(), {quick, polled}, 2);
    std::string fullKey = WriteBoard((scratch.path / "full-key.sem").string(), {quick, polled}, GRID_CELLS);
    std::string csv = (scratch.path / "class.csv").string();
    struct Case {
        std::vector<std::string> options;
        const char* marks; // line 1's and line 2's in the table; null: the key is refused
    } cases[] = {
        {{"--all-true"}, "O?"},
        {{"--all-true", "--timeout", "0"}, "OO"},
        {{"--all-true", "--timeout", "30"}, "OO"},
        {{"--all-true", "--timeout", "5"}, "O?"},
        {{"--key", key, "--world"}, "O?"},
        {{"--key", key, "--world", "--timeout", "0"}, "OO"},
        {{"--key", key, "--world", "--timeout", "30"}, "OO"},
        {{"--key", fullKey, "--world"}, nullptr},
        {{"--key", fullKey, "--world", "--timeout", "0"}, "OO"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--csv", csv, student});
        std::filesystem::remove(csv);
        FakeEvaluationClock clock(1000);
        CheckCommandRun run = RunInFixture(arguments);
        std::string label = c.options[0] + " " + c.options.back();
        if (c.marks == nullptr) {
            EXPECT_EQ(run.status, 2) << label;
            EXPECT_EQ(run.out, "") << label;
            EXPECT_NE(run.err.find(": line 2 was not inspected in the key's world within the time limit"),
                      std::string::npos) << run.err;
            continue;
        }
        std::string right = std::to_string(std::count(c.marks, c.marks + 2, 'O'));
        EXPECT_EQ(run.status, 0) << label << run.err;
        EXPECT_EQ(RowsReadByPython(csv), "[\"파일\", \"맞음\", \"전체\", \"1\", \"2\"]\n[\"" + student + "\", \"" + right +
                                             "\", \"2\", \"" + c.marks[0] + "\", \"" + c.marks[1] + "\"]\n")
            << label;
        std::string stopped = "  2행 판정 못함: ∀x∀y∀z∀u";
        EXPECT_EQ(run.out.find("맞음 " + right + " / 전체 2\n" + (c.marks[1] == '?' ? stopped : "\n")),
                  run.out.find("맞음 ")) << label << run.out;
        EXPECT_EQ(run.out.find(" — 시간 안에 판정하지 못함\n") != std::string::npos, c.marks[1] == '?') << run.out;
    }
}

// The normal form: lines that say the same in other words have the same;
// lines that differ somewhere never do (the empty board counts: a
// quantifier over a part without its variable stays at the top).
TEST(SentenceNormalForm, TheSameOnlyForLinesThatSayTheSame)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"∀x (원(x) → 크다(x))", "∀y (∼원(y) ∨ 크다(y))", true},
        {"∀x (원(x) → 크다(x))", "∼∃z (원(z) ∧ ∼크다(z))", true},
        {"∀x (원(x) → 크다(x))", "∀x (∼크다(x) → ∼원(x))", true},
        {"∃x ∃y (사각형(x) ∧ 더크다(x, y))", "∃y ∃x (더작다(y, x) ∧ 사각형(x))", true},
        {"∀x ∃y (삼각형(x) → 왼쪽(y, x))", "∀x (삼각형(x) → ∃y 오른쪽(x, y))", true},
        {"∀x ∀y ∀z (가운데(x, y, z) → 가운데(x, z, y))", "∀x ∀z ∀y (가운데(x, y, z) → 가운데(x, z, y))", true},
        {"∃x ∃y (x ≠ y ∧ 크다(x))", "∃y ∃x (∼y ＝ x ∧ 크다(x))", true},
        {"(원(a) ↔ 크다(b))", "((원(a) → 크다(b)) ∧ (크다(b) → 원(a)))", true},
        {"∀x (원(x) → ∀y (사각형(y) → 더크다(x, y)))", "∀y ∀x (사각형(y) → (원(x) → 더작다(y, x)))", true},
        {"∀x (삼각형(x) → ∃y (사각형(y) ∧ 더크다(y, x)))", "∀x ∃y (삼각형(x) → (사각형(y) ∧ 더작다(x, y)))", true},
        {"(∀x 원(x) ∨ ∀y 크다(y))", "∀x (원(x) ∨ 크다(x))", false},
        {"(∃x 원(x) ∧ ∃y 크다(y))", "∃x (원(x) ∧ 크다(x))", false},
        {"∀x (원(x) ∨ ∃y 크다(y))", "∃y ∀x (원(x) ∨ 크다(y))", false}, // the empty board
        {"∀x (원(x) → 크다(x))", "∀x (크다(x) → 원(x))", false},
        {"∀x ∃y 왼쪽(x, y)", "∃y ∀x 왼쪽(x, y)", false},
        {"∀x ∃y 왼쪽(x, y)", "∀x ∃y 왼쪽(y, x)", false},
        {"∀x 원(a)", "원(a)", false}, // true on the empty board, 원(a) cannot be inspected there
        {"∃x 원(a)", "원(a)", false},
        {"∀x (원(x) ∧ 크다(x))", "∀x (원(x) ∨ 크다(x))", false},
        {"∃x 더크다(x, x)", "∃x ∃y 더크다(x, y)", false},
        {"∀x ∀y (더크다(x, y) → ∼더크다(y, x))", "∀x ∀y (더크다(x, y) → 더크다(y, x))", false},
        // The inner ∀x stays off the outer x of 크다(x): no quantifier moves
        // over a part that uses its variable.
        {"∃x (∀x 원(x) ∨ 크다(x))", "∃x ∀x (원(x) ∨ 크다(x))", false},
    };
    for (const Case& c : cases) {
        std::string a = SentenceNormalForm(Cp949(c.a).c_str()), b = SentenceNormalForm(Cp949(c.b).c_str());
        EXPECT_FALSE(a.empty()) << c.a;
        EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b << "\n" << a << "\n" << b;
    }
    EXPECT_EQ(SentenceNormalForm(Cp949("원(x)").c_str()), "");
    EXPECT_EQ(SentenceNormalForm(Cp949("원(a").c_str()), "");
}

// Fields that a careless writer breaks: the separator, quotes, line breaks
// of each kind, white space at the ends, Hangul, an empty field.
TEST(CsvWriter, PythonReadsBackEveryFieldAsWritten)
{
    std::vector<std::vector<std::string>> rows = {
        {"plain", "이, 영희.sem", "say \"hi\"", "\"", ""},
        {"two\r\nlines", "lf\nonly", "cr\ronly", " padded ", ",,"},
        {""},
    };
    ScratchFolder scratch("quillo-csv");
    std::string path = (scratch.path / "t.csv").string();
    std::string bytes = CSV_BYTE_ORDER_MARK;
    for (const auto& row : rows)
        bytes += CsvRow(row);
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(RowsReadByPython(path),
              "[\"plain\", \"이, 영희.sem\", \"say \\\"hi\\\"\", \"\\\"\", \"\"]\n"
              "[\"two\\r\\nlines\", \"lf\\nonly\", \"cr\\ronly\", \" padded \", \",,\"]\n"
              "[\"\"]\n");
}

TEST(CsvWriter, QuotesOnlyWhatMustBeQuoted)
{
    EXPECT_EQ(CsvRow({"a", "b c", "김"}), "a,b c,김\r\n");
    EXPECT_EQ(CsvRow({"a,b", "x\"y"}), "\"a,b\",\"x\"\"y\"\r\n");
}

} // namespace

// The translation's pairs are decided side by side on a pool of threads,
// one per processor the checker may use. A class whose students write many
// different lines (random sentences of up to two nested quantifiers, some
// true to the key and some not) is graded twice, once with the process held
// to one processor and once on all of them: the reports, the tables and the
// worlds written are the same byte for byte, whatever thread decided which
// pair. Two deciding threads that shared a record (a search's result, the
// world inspected, a time limit) would give some pair another's verdict.
TEST(GradeTranslation, OneProcessorOrManyGiveTheSameGrades)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one processor only: there is no pool to compare with";
    ScratchFolder scratch("quillo-grade-pool");
    std::filesystem::create_directories(scratch.path / "class");
    Random random = {20270104};
    SentenceShape shape;
    shape.variables = 3;
    const std::vector<std::string> names = {"a", "b"};
    std::vector<std::string> keyLines;
    for (int i = 0; i < 8; i++)
        keyLines.push_back(Cp949(RandomSentence(&random, shape, names, 2, 3)));
    Cell board[GRID_CELLS] = {};
    board[0] = {MakeKind(SHAPE_CIRCLE, SIZE_LARGE), 1};
    board[9] = {MakeKind(SHAPE_SQUARE, SIZE_SMALL), 2};
    std::string key = (scratch.path / "key.sem").string();
    std::ofstream(key, std::ios::binary) << SemDocumentBytes(keyLines, board);
    for (int s = 0; s < 6; s++) {
        std::vector<std::string> lines;
        for (int i = 0; i < 8; i++)
            lines.push_back(random.Next(3) == 0 ? keyLines[(size_t)i]
                                                : Cp949(RandomSentence(&random, shape, names, 2, 3)));
        std::ofstream((scratch.path / "class" / ("s" + std::to_string(s) + ".sem")).string(), std::ios::binary)
            << SemDocumentBytes(lines, board);
    }
    auto grade = [&](const char* name, const cpu_set_t& processors) {
        std::string worlds = (scratch.path / name).string();
        std::string csv = worlds + ".csv";
        std::filesystem::create_directories(worlds);
        EXPECT_EQ(sched_setaffinity(0, sizeof processors, &processors), 0);
        CheckCommandRun run = RunInFixture({"--key", key, "--translation", "--worlds", worlds, "--csv", csv,
                                            (scratch.path / "class").string()});
        EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        std::string written = Replaced(run.out, worlds, "WORLDS") + "\n--- table\n" + ReadFile(csv);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(worlds))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            written += "\n--- " + file + "\n" + ReadFile(worlds + "/" + file);
        return written;
    };
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    std::string alone = grade("alone", one);
    std::string pooled = grade("pooled", all);
    EXPECT_EQ(pooled, alone);
    EXPECT_NE(alone.find("다른 세계: WORLDS/"), std::string::npos) << "no pair told apart: the class shows nothing";
}
