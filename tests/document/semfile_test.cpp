// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the .sem file as it lies on disk: the exact bytes
// the writer produces, what the reader makes of sound, foreign and damaged
// files, the damaged-file report, and the safe save that never loses the
// previous file.
#include <cerrno>
#include <climits>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <map>
#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document_fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/test_context.h"

namespace {

const std::string NOT_EQUAL = "\xA1\xC1"; /* ≠ */
const std::string CIRCLE = "\xBF\xF8";    /* 원 */
const std::string EQUAL = "\xA3\xBD";     /* ＝ */

// The damaged-file report for path: "다음 파일이 손상되어 읽을 수 없습니다.\n" + path.
std::string DamagedText(const std::string& path)
{
    return "\xB4\xD9\xC0\xBD \xC6\xC4\xC0\xCF\xC0\xCC \xBC\xD5\xBB\xF3\xB5\xC7\xBE\xEE "
           "\xC0\xD0\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n" + path;
}

std::string Repeat(char c, int n) { return std::string((size_t)n, c); }

std::string RepeatText(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += text;
    return out;
}

using SemFileWrite = DocumentTest;
using SemFileRead = DocumentTest;
using SemFileSafeSave = DocumentTest;

TEST_F(SemFileWrite, EmptyDocumentIsTheExact563Bytes)
{
    std::string path = PathOf("empty.sem");
    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.size(), 563u);
    EXPECT_EQ(bytes, EmptyDocumentBytes());
    EXPECT_EQ(bytes.substr(45, 2), "\r\n");
    EXPECT_EQ(bytes.substr(47 + 4, 8), std::string("\x20\x20\x30\x20\x20\x30\x0D\x0A", 8));
    EXPECT_EQ(SyncRequests, std::vector<int>{0});
}

TEST_F(SemFileWrite, CellsGoColumnByColumnWithTheirLabels)
{
    SetDocumentLines({CIRCLE + "(c6)", "", "  x " + EQUAL + " y"});
    TestContext().world[MakeCellIndex(0, 1)] = {3, 12};  // small circle named c6: cell line 1
    TestContext().world[MakeCellIndex(1, 0)] = {9, 15};  // column 1 row 0: cell line 8
    TestContext().world[MakeCellIndex(7, 7)] = {0, 4};   // an empty cell keeps the label it was left
    std::string path = PathOf("cells.sem");
    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    std::vector<std::string> cells = EmptyCellLines();
    cells[1] = "  3 12";
    cells[8] = "  9 15";
    cells[63] = "  0  4";
    EXPECT_EQ(ReadWholeFile(path), SemBytes({CIRCLE + "(c6)", "", "  x " + EQUAL + " y"}, cells));
}

TEST_F(SemFileWrite, TheEditorsCurrentLineIsSavedThroughTheSyncRequest)
{
    // The editor's answer to request 0: its current line goes into entry 0.
    SetSyncFormulasHook([](int request) {
        return request == 0 ? ReplaceFormulaLine(0, "\xBF\xF8(a)", 5) : 1; /* 원(a) */
    });
    std::string path = PathOf("sync.sem");
    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path), SemBytes({CIRCLE + "(a)"}, EmptyCellLines()));
}

// The editor could not store its current line: nothing is written, the file
// that was there stays.
TEST_F(SemFileWrite, ASyncRequestThatFailsFailsTheSave)
{
    std::string path = PathOf("kim.sem");
    WriteWholeFile(path, "previous");
    SetDocumentLines({"new"});
    SetSyncFormulasHook([](int) { return 0; });
    EXPECT_EQ(SaveSemFile(TestContext().world, path.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(path), "previous");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"kim.sem"});
}

// Lines that come back as themselves, or as the reader's trimming makes them.
struct RoundTripCase {
    const char* id;
    std::vector<std::string> written;
    std::vector<std::string> read;
};

const std::vector<RoundTripCase> ROUND_TRIPS = {
    {"plain", {CIRCLE + "(a)", "(a " + EQUAL + " b)"}, {CIRCLE + "(a)", "(a " + EQUAL + " b)"}},
    {"empty-lines-stay", {"", "x", "", ""}, {"", "x", "", ""}},
    {"leading-space-stays", {"   x"}, {"   x"}},
    {"trailing-space-goes", {"x  \t"}, {"x"}},
    {"white-space-only-becomes-empty", {" \t "}, {""}},
    {"two-byte-end-kept", {"a " + NOT_EQUAL}, {"a " + NOT_EQUAL}},
    {"509-bytes", {Repeat('x', 509)}, {Repeat('x', 509)}},
    {"510-bytes-no-extra-line", {Repeat('x', 510), "y"}, {Repeat('x', 510), "y"}},
    {"511-bytes-no-split", {Repeat('x', 511), "y"}, {Repeat('x', 511), "y"}},
    {"511-ending-in-two-byte-chars", {"x" + RepeatText(NOT_EQUAL, 255)}, {"x" + RepeatText(NOT_EQUAL, 255)}},
    {"fifty-lines", std::vector<std::string>(50, "x"), std::vector<std::string>(50, "x")},
};

TEST_F(SemFileRead, WrittenLinesComeBack)
{
    for (const RoundTripCase& c : ROUND_TRIPS) {
        SCOPED_TRACE(c.id);
        SetDocumentLines(c.written);
        std::string path = PathOf(std::string(c.id) + ".sem");
        ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
        SetDocumentLines({"stale"});
        SyncRequests.clear();
        ASSERT_EQ(LoadSemFile(TestContext().world, path.c_str()), 1);
        EXPECT_EQ(DocumentLines(), c.read);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_LOADED);
        EXPECT_TRUE(Reports.empty());
        EXPECT_EQ(SyncRequests, std::vector<int>{1});
        for (int i = FormulaLines.count; i < MAX_FORMULA_LINES; i++)
            ASSERT_STREQ(FormulaLines.lines[i], "") << i;
    }
}

TEST_F(SemFileRead, WorldComesBackCellForCell)
{
    for (CellIndex c = 0; c < GRID_CELLS; c++)
        TestContext().world[c] = {c % 10, (int16_t)(c % 16)};
    std::string path = PathOf("world.sem");
    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    ClearGrid(TestContext().world);
    ASSERT_EQ(LoadSemFile(TestContext().world, path.c_str()), 1);
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(TestContext().world[c].kind, c % 10) << c;
        EXPECT_EQ(TestContext().world[c].label, c % 16) << c;
    }
    EXPECT_TRUE(Reports.empty());
}

// Files as a foreign program or a damaged disk may leave them.
struct ReadCase {
    const char* id;
    std::string bytes;
    std::vector<std::string> lines; // FormulaLines afterwards
    int damaged;                    // 1: reported, once, as damaged
};

std::vector<std::string> CellsWith(int index, const std::string& line)
{
    std::vector<std::string> cells = EmptyCellLines();
    cells[(size_t)index] = line;
    return cells;
}

std::string LfOnly(std::string bytes)
{
    std::string out;
    for (char c : bytes)
        if (c != '\r')
            out += c;
    return out;
}

const std::vector<ReadCase> READ_CASES = {
    {"sound", SemBytes({"x", "y"}, EmptyCellLines()), {"x", "y"}, 0},
    {"no-formula-lines", SemBytes({}, EmptyCellLines()), {""}, 0},
    {"lf-line-ends", LfOnly(SemBytes({"x ", "y"}, EmptyCellLines())), {"x", "y"}, 0},
    {"no-header", "a\r\nb\r\n" + SemBytes({"c"}, EmptyCellLines()), {"a", "b", "c"}, 0},
    {"empty-file", "", {""}, 1},
    {"header-only", "** Editing this file is not recommended. **\r\n", {""}, 1},
    {"no-separator", "** header\r\nx\r\ny\r\n  0  0\r\n", {"x", "y", "  0  0"}, 1},
    {"63-cells", SemBytes({"x"}, std::vector<std::string>(63, "  1  0")), {"x"}, 1},
    {"65-cells", SemBytes({"x"}, std::vector<std::string>(65, "  1  0")), {"x"}, 1},
    {"trailing-empty-line", SemBytes({"x"}, EmptyCellLines()) + "\r\n", {"x"}, 1},
    {"51-lines", SemBytes(std::vector<std::string>(51, "x"), EmptyCellLines()), std::vector<std::string>(50, "x"), 1},
    {"kind-10", SemBytes({"x"}, CellsWith(5, " 10  0")), {"x"}, 1},
    {"kind-negative", SemBytes({"x"}, CellsWith(5, " -1  0")), {"x"}, 1},
    {"label-16", SemBytes({"x"}, CellsWith(5, "  1 16")), {"x"}, 1},
    {"one-number", SemBytes({"x"}, CellsWith(5, "  1")), {"x"}, 1},
    {"not-numbers", SemBytes({"x"}, CellsWith(5, "  a  b")), {"x"}, 1},
    {"huge-number", SemBytes({"x"}, CellsWith(5, " 99999999999999999999 1")), {"x"}, 1},
    {"600-byte-line", SemBytes({Repeat('x', 600)}, EmptyCellLines()), {Repeat('x', 511), Repeat('x', 89)}, 0},
    {"1022-byte-line", SemBytes({Repeat('x', 1022)}, EmptyCellLines()), {Repeat('x', 511), Repeat('x', 511)}, 0},
    {"1023-byte-line", SemBytes({Repeat('x', 1023)}, EmptyCellLines()), {Repeat('x', 511), Repeat('x', 511), "x"}, 0},
    {"line-beginning-with-stars", SemBytes({"**x"}, EmptyCellLines()), {""}, 1},
    {"embedded-nul", SemBytes({std::string("ab\0cd", 5)}, EmptyCellLines()), {"ab"}, 0},
};

TEST_F(SemFileRead, ForeignAndDamagedFiles)
{
    for (const ReadCase& c : READ_CASES) {
        SCOPED_TRACE(c.id);
        std::string path = PathOf(std::string(c.id) + ".sem");
        WriteWholeFile(path, c.bytes);
        SetDocumentLines({"old", "lines"});
        Reports.clear();
        SyncRequests.clear();
        ASSERT_EQ(LoadSemFile(TestContext().world, path.c_str()), 1);
        EXPECT_EQ(DocumentLines(), c.lines);
        EXPECT_EQ(SyncRequests, std::vector<int>{1});
        EXPECT_EQ(LastSemLoadOutcome(), c.damaged ? SEM_DAMAGED : SEM_LOADED);
        if (c.damaged) {
            ASSERT_EQ(Reports.size(), 1u);
            EXPECT_EQ(Reports[0].fatal, 1);
            EXPECT_EQ(Reports[0].text, DamagedText(path));
        } else
            EXPECT_TRUE(Reports.empty());
        for (CellIndex cell = 0; cell < GRID_CELLS; cell++) {
            ASSERT_GE(TestContext().world[cell].kind, 0);
            ASSERT_LE(TestContext().world[cell].kind, 9);
            ASSERT_GE(TestContext().world[cell].label, 0);
            ASSERT_LE(TestContext().world[cell].label, 15);
        }
    }
}

// Reading stops at the damage: the cells before the bad line are read, its
// own cell is emptied, and the cells after it keep what they held.
TEST_F(SemFileRead, ABadCellLineEmptiesItsCellAndEndsTheReading)
{
    for (CellIndex c = 0; c < GRID_CELLS; c++)
        TestContext().world[c] = {8, 3};
    std::vector<std::string> cells(64, "  4  2");
    cells[5] = "  7 99";
    WriteWholeFile(PathOf("bad.sem"), SemBytes({"x"}, cells));
    ASSERT_EQ(LoadSemFile(TestContext().world, PathOf("bad.sem").c_str()), 1);
    EXPECT_EQ(LastSemLoadOutcome(), SEM_DAMAGED);
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(TestContext().world[c].kind, c < 5 ? 4 : c == 5 ? 0 : 8) << c;
        EXPECT_EQ(TestContext().world[c].label, c < 5 ? 2 : c == 5 ? 0 : 3) << c;
    }
}

TEST_F(SemFileRead, CellsThatNoLineReachesKeepTheirContents)
{
    TestContext().world[62] = {8, 3};
    TestContext().world[63] = {6, 5};
    WriteWholeFile(PathOf("63.sem"), SemBytes({"x"}, std::vector<std::string>(63, "  1  0")));
    ASSERT_EQ(LoadSemFile(TestContext().world, PathOf("63.sem").c_str()), 1);
    EXPECT_EQ(TestContext().world[62].kind, 1);
    EXPECT_EQ(TestContext().world[63].kind, 6);
    EXPECT_EQ(TestContext().world[63].label, 5);

    std::vector<std::string> cells(64, "  2  0");
    cells.push_back("  9  9");
    WriteWholeFile(PathOf("65.sem"), SemBytes({"x"}, cells));
    ASSERT_EQ(LoadSemFile(TestContext().world, PathOf("65.sem").c_str()), 1);
    EXPECT_EQ(TestContext().world[63].kind, 2);
    EXPECT_EQ(TestContext().world[0].kind, 2);
}

TEST_F(SemFileRead, AFileThatCannotBeOpenedChangesNothing)
{
    SetDocumentLines({"keep", "these"});
    TestContext().world[3] = {5, 1};
    mkdir(PathOf("folder.sem").c_str(), 0700);
    for (const std::string& name : {std::string("missing.sem"), std::string("folder.sem")}) {
        SCOPED_TRACE(name);
        SyncRequests.clear();
        EXPECT_EQ(LoadSemFile(TestContext().world, PathOf(name).c_str()), 0);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_CANNOT_OPEN);
        EXPECT_EQ(DocumentLines(), (std::vector<std::string>{"keep", "these"}));
        EXPECT_EQ(TestContext().world[3].kind, 5);
        EXPECT_TRUE(Reports.empty());
        EXPECT_TRUE(SyncRequests.empty());
    }
    EXPECT_EQ(LoadSemFile(TestContext().world, PathOf("missing.sem").c_str()), 0);
    EXPECT_EQ(LastSemLoadError(), ENOENT);
}

// Allocations of entry texts: the first FailFrom - 1 succeed, the rest fail.
int AllocationsLeft;
void* FailingAllocator(size_t bytes) { return AllocationsLeft-- > 0 ? malloc(bytes) : nullptr; }

TEST_F(SemFileRead, RunningOutOfMemoryLeavesAUsableDocument)
{
    TestContext().world[0] = {5, 1};
    WriteWholeFile(PathOf("doc.sem"), SemBytes({"a", "b", "c"}, std::vector<std::string>(64, "  1  0")));
    for (int succeed : {0, 2}) {
        SCOPED_TRACE(succeed);
        SyncRequests.clear();
        AllocationsLeft = succeed;
        SetFormulaTextAllocator(FailingAllocator);
        EXPECT_EQ(LoadSemFile(TestContext().world, PathOf("doc.sem").c_str()), 0);
        SetFormulaTextAllocator(nullptr);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_OUT_OF_MEMORY);
        EXPECT_EQ(SyncRequests, std::vector<int>{1});
        std::vector<std::string> expected = succeed == 0 ? std::vector<std::string>{""}
                                                         : std::vector<std::string>{"a", "b"};
        EXPECT_EQ(DocumentLines(), expected);
        EXPECT_EQ(TestContext().world[0].kind, 5); // the grid is untouched
        EXPECT_TRUE(Reports.empty());
    }
}

TEST_F(SemFileRead, WithoutAnEditorAtLeastOneLineRemains)
{
    SetSyncFormulasHook(nullptr);
    WriteWholeFile(PathOf("none.sem"), SemBytes({}, EmptyCellLines()));
    ASSERT_EQ(LoadSemFile(TestContext().world, PathOf("none.sem").c_str()), 1);
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_STREQ(FormulaLines.lines[0], "");
}

/* ---- the safe save ---- */

// Which of the writer's calls fails, and on which of its uses.
struct FailurePlan {
    const char* step; // "open", "openStream", "write", "flush", "sync", "close", "rename", "link", "truncate"
    int use;          // 1-based use of that call that fails
};
FailurePlan Plan;
int Uses;

bool FailsNow(const char* step) { return strcmp(Plan.step, step) == 0 && ++Uses == Plan.use; }

// A folder that takes no new file (as one the user may not write), though
// the file in it may be written; empty for none.
std::string RefusingFolder;

// The folder in which open(path, flags) would make a new file, as the
// kernel names it; empty when it makes none.
std::string FolderMadeIn(const char* path, int flags)
{
    std::string folder = path;
    if ((flags & O_TMPFILE) != O_TMPFILE) {
        if ((flags & O_CREAT) == 0)
            return "";
        folder = folder.substr(0, folder.rfind('/'));
    }
    char real[PATH_MAX];
    return realpath(folder.c_str(), real) != nullptr ? real : "";
}

const SemFileCalls FAILING_CALLS = {
    [](const char* path, int flags, int mode) {
        if (FailsNow("open"))
            return errno = ENOSPC, -1;
        if (!RefusingFolder.empty() && FolderMadeIn(path, flags) == RefusingFolder)
            return errno = EACCES, -1;
        return DefaultSemFileCalls.open(path, flags, mode);
    },
    [](int fd) { return FailsNow("openStream") ? (FILE*)nullptr : DefaultSemFileCalls.openStream(fd); },
    [](const void* bytes, size_t n, FILE* file) {
        return FailsNow("write") ? (size_t)0 : DefaultSemFileCalls.write(bytes, n, file);
    },
    [](FILE* file) { return FailsNow("flush") ? EOF : DefaultSemFileCalls.flush(file); },
    [](int fd) { return FailsNow("sync") ? -1 : DefaultSemFileCalls.sync(fd); },
    [](FILE* file) {
        int result = DefaultSemFileCalls.close(file); // the stream is gone either way
        return FailsNow("close") ? EOF : result;
    },
    [](const char* from, const char* to) { return FailsNow("rename") ? -1 : DefaultSemFileCalls.rename(from, to); },
    [](int fd, const char* to) { return FailsNow("link") ? (errno = ENOSPC, -1) : DefaultSemFileCalls.link(fd, to); },
    // fchown: only made for another user's file
    [](int fd, uid_t owner, gid_t group) { return DefaultSemFileCalls.chown(fd, owner, group); },
    [](int fd, off_t length) { return FailsNow("truncate") ? -1 : DefaultSemFileCalls.truncate(fd, length); },
};

// Each use of each call made to fail in turn, for a file of one name, which
// is replaced, for one of two names, which is written into, and for one in
// a folder that takes no new file, written into with its safety copy in the
// state folder: every failed save leaves both names with the previous text,
// nothing beside them and nothing in the state folder.
TEST_F(SemFileSafeSave, AnyFailingStepLeavesThePreviousFileWhole)
{
    const std::string previous = SemBytes({"previous"}, EmptyCellLines());
    SetDocumentLines({"new", "lines"});
    TestContext().world[9] = {1, 1};
    SetSemFileCalls(&FAILING_CALLS);
    const std::string state = PathOf("state");
    const char* stateWas = getenv("XDG_STATE_HOME");
    const std::string oldState = stateWas != nullptr ? stateWas : "";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    for (const char* id : {"single", "linked", "refusing-folder"}) {
        SCOPED_TRACE(id);
        const bool linked = strcmp(id, "linked") == 0, refusing = strcmp(id, "refusing-folder") == 0;
        std::string place = PathOf(id);
        ASSERT_EQ(mkdir(place.c_str(), 0700), 0);
        char real[PATH_MAX];
        RefusingFolder = refusing ? realpath(place.c_str(), real) : "";
        std::string path = place + "/kim.sem";
        WriteWholeFile(path, previous);
        if (linked) {
            ASSERT_EQ(link(path.c_str(), (place + "/lee.sem").c_str()), 0);
        }
        const std::vector<std::string> names = FolderEntries(place);
        std::map<std::string, int> made; // how often a whole save makes each call
        for (const char* step : {"open", "openStream", "write", "flush", "sync", "close", "rename", "link", "truncate"}) {
            for (int use = 1;; use++) {
                SCOPED_TRACE(std::string(step) + " " + std::to_string(use));
                Plan = {step, use};
                Uses = 0;
                int saved = SaveSemFile(TestContext().world, path.c_str());
                if (Uses < use) { // fewer uses than that: nothing failed
                    EXPECT_EQ(saved, 1);
                    EXPECT_NE(ReadWholeFile(path), previous);
                    made[step] = Uses;
                    WriteWholeFile(path, previous);
                    break;
                }
                EXPECT_EQ(saved, 0);
                EXPECT_EQ(ReadWholeFile(path), previous);
                if (linked) {
                    EXPECT_EQ(ReadWholeFile(place + "/lee.sem"), previous);
                }
                EXPECT_EQ(FolderEntries(place), names);
                if (access((state + "/quillo").c_str(), F_OK) == 0) {
                    EXPECT_EQ(FolderEntries(state + "/quillo"), std::vector<std::string>{});
                }
            }
        }
        // 1 header + 2 lines of text and line end each + separator + 64 cells,
        // and when written into, the copy of those bytes into the file, all
        // but the last line and then that line.
        const bool inPlace = linked || refusing;
        EXPECT_EQ(made["write"], inPlace ? 72 : 70);
        EXPECT_EQ(made["rename"], inPlace ? 0 : 1);
        EXPECT_EQ(made["truncate"], inPlace ? 1 : 0);
        EXPECT_EQ(made["openStream"], inPlace ? 2 : 1);
        EXPECT_EQ(made["open"], refusing ? 3 : 2); // the target, the new file (and the copy elsewhere)
    }
    RefusingFolder.clear();
    if (stateWas != nullptr)
        setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

TEST_F(SemFileSafeSave, ASaveReplacesTheFileAndKeepsItsPermissions)
{
    std::string path = PathOf("kim.sem");
    WriteWholeFile(path, "old");
    chmod(path.c_str(), 0640);
    WriteWholeFile(path + "~0", "someone else's file");
    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path), EmptyDocumentBytes());
    EXPECT_EQ(ReadWholeFile(path + "~0"), "someone else's file");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"kim.sem", "kim.sem~0"}));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(SemFileSafeSave, ASaveThroughALinkWritesTheLinkedFile)
{
    mkdir(PathOf("real").c_str(), 0700);
    WriteWholeFile(PathOf("real/kim.sem"), "old");
    ASSERT_EQ(symlink("real/kim.sem", PathOf("link.sem").c_str()), 0);
    ASSERT_EQ(SaveSemFile(TestContext().world, PathOf("link.sem").c_str()), 1);
    struct stat status;
    ASSERT_EQ(lstat(PathOf("link.sem").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadWholeFile(PathOf("real/kim.sem")), EmptyDocumentBytes());
}

TEST_F(SemFileSafeSave, AFolderThatDoesNotExistFails)
{
    EXPECT_EQ(SaveSemFile(TestContext().world, PathOf("no/such/folder/kim.sem").c_str()), 0);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{});
}

/* ---- what a save may replace, and how ---- */

// What stat says of a name without following it, for comparing before and
// after a save.
struct Entry {
    dev_t device;
    ino_t inode;
    mode_t mode;
    uid_t owner;
    gid_t group;
    nlink_t links;
    bool operator==(const Entry& o) const
    {
        return device == o.device && inode == o.inode && mode == o.mode && owner == o.owner && group == o.group &&
               links == o.links;
    }
};
Entry EntryOf(const std::string& path)
{
    struct stat s;
    if (lstat(path.c_str(), &s) != 0)
        return Entry{0, 0, 0, 0, 0, 0};
    return Entry{s.st_dev, s.st_ino, s.st_mode, s.st_uid, s.st_gid, s.st_nlink};
}

// SaveSemFile(TestContext().world, path) as user 65534; what it returned, or -1 when the child
// could not become that user.
int SaveAsNobody(const std::string& path)
{
    return AsUser(NOBODY, [&] { return SaveSemFile(TestContext().world, path.c_str()); });
}

// Names that lead to no regular file: a save refuses them and leaves them as
// they are. A device node can only be made by root; as anyone else those
// cases are left out.
struct SpecialCase {
    const char* id;
    int (*make)(const std::string& folder); // makes folder/doc.sem; 0 on success
};
const SpecialCase SPECIAL_CASES[] = {
    {"fifo", [](const std::string& f) { return mkfifo((f + "/doc.sem").c_str(), 0666); }},
    {"device", [](const std::string& f) { return mknod((f + "/doc.sem").c_str(), S_IFCHR | 0666, makedev(1, 3)); }},
    {"folder", [](const std::string& f) { return mkdir((f + "/doc.sem").c_str(), 0700); }},
    {"dangling-link", [](const std::string& f) { return symlink("missing.sem", (f + "/doc.sem").c_str()); }},
    {"link-to-itself", [](const std::string& f) { return symlink("doc.sem", (f + "/doc.sem").c_str()); }},
    {"link-loop", [](const std::string& f) {
         return symlink("doc.sem", (f + "/other.sem").c_str()) | symlink("other.sem", (f + "/doc.sem").c_str());
     }},
    {"link-to-fifo", [](const std::string& f) {
         return mkfifo((f + "/fifo").c_str(), 0666) | symlink("fifo", (f + "/doc.sem").c_str());
     }},
    {"link-to-device", [](const std::string& f) {
         return mknod((f + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) | symlink("null", (f + "/doc.sem").c_str());
     }},
};

TEST_F(SemFileSafeSave, OnlyARegularFileIsReplaced)
{
    SetDocumentLines({"new"});
    for (const SpecialCase& c : SPECIAL_CASES) {
        SCOPED_TRACE(c.id);
        std::string place = PathOf(c.id);
        ASSERT_EQ(mkdir(place.c_str(), 0700), 0);
        if (c.make(place) != 0) {
            ASSERT_EQ(errno, EPERM);
            printf("%s: left out, no device node can be made here\n", c.id);
            continue;
        }
        const std::vector<std::string> before = FolderEntries(place);
        const Entry entry = EntryOf(place + "/doc.sem");
        EXPECT_EQ(SaveSemFile(TestContext().world, (place + "/doc.sem").c_str()), 0);
        EXPECT_TRUE(EntryOf(place + "/doc.sem") == entry);
        EXPECT_EQ(FolderEntries(place), before);
    }
}

// A file this user may not write stays as it is, with nothing beside it, as
// writing into it would have failed. Run as root, the saves are made as user
// 65534, to whom "own" files are then given; the files of another user are
// root's. As anyone else only the user's own file can be tried.
struct UnwritableCase {
    const char* id;
    int othersFile; // 1: owned by a user other than the one saving
    mode_t mode;
};
const UnwritableCase UNWRITABLE_CASES[] = {
    {"own-read-only", 0, 0444},
    {"others-read-only", 1, 0444},
    {"others-writable-by-its-owner", 1, 0644},
};

TEST_F(SemFileSafeSave, AFileThisUserCannotWriteStaysAsItWas)
{
    const bool root = geteuid() == 0;
    SharedScratchFolder shared("quillo-unwritable"); // where user 65534 can reach
    if (root && !shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    const std::string place = root ? shared.Path().string() : folder;
    ASSERT_EQ(chmod(place.c_str(), 0777), 0); // a folder anyone may write in
    SetDocumentLines({"new"});
    for (const UnwritableCase& c : UNWRITABLE_CASES) {
        SCOPED_TRACE(c.id);
        if (c.othersFile && !root) {
            printf("%s: left out, only root can make another user's file\n", c.id);
            continue;
        }
        std::string path = place + "/" + c.id + ".sem";
        WriteWholeFile(path, "previous");
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (root && !c.othersFile) {
            ASSERT_EQ(chown(path.c_str(), NOBODY, NOBODY), 0);
        }
        const std::vector<std::string> before = FolderEntries(place);
        const Entry entry = EntryOf(path);
        EXPECT_EQ(root ? SaveAsNobody(path) : SaveSemFile(TestContext().world, path.c_str()), 0);
        EXPECT_EQ(ReadWholeFile(path), "previous");
        EXPECT_TRUE(EntryOf(path) == entry);
        EXPECT_EQ(FolderEntries(place), before);
    }
}

// Another user's file keeps its owner, group and mode: root gives the new
// file the old one's owner; a user who may write into another's file but not
// give a file away writes the new text into the file itself. Only root can
// make such files.
TEST_F(SemFileSafeSave, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make another user's file";
    SharedScratchFolder shared("quillo-owners"); // where user 65534 can reach
    if (!shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    const std::string place = shared.Path().string();
    ASSERT_EQ(chmod(place.c_str(), 0777), 0);
    SetDocumentLines({"new"});
    const std::string saved = SemBytes({"new"}, EmptyCellLines());

    std::string nobodys = place + "/nobodys.sem"; // saved by root
    WriteWholeFile(nobodys, "previous");
    ASSERT_EQ(chown(nobodys.c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(chmod(nobodys.c_str(), 0640), 0);
    std::string readOnly = place + "/read-only.sem"; // root's own, saved by root
    WriteWholeFile(readOnly, "previous");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    std::string roots = place + "/roots.sem"; // saved by nobody
    WriteWholeFile(roots, "previous");
    ASSERT_EQ(chmod(roots.c_str(), 0666), 0);
    const Entry nobodysEntry = EntryOf(nobodys), readOnlyEntry = EntryOf(readOnly), rootsEntry = EntryOf(roots);

    EXPECT_EQ(SaveSemFile(TestContext().world, nobodys.c_str()), 1);
    EXPECT_EQ(SaveSemFile(TestContext().world, readOnly.c_str()), 1);
    EXPECT_EQ(SaveAsNobody(roots), 1);
    for (const std::string& path : {nobodys, readOnly, roots})
        EXPECT_EQ(ReadWholeFile(path), saved) << path;
    Entry now = EntryOf(nobodys);
    EXPECT_EQ(now.owner, NOBODY);
    EXPECT_EQ(now.group, (gid_t)NOBODY);
    EXPECT_EQ(now.mode, nobodysEntry.mode);
    EXPECT_EQ(EntryOf(readOnly).mode, readOnlyEntry.mode);
    EXPECT_TRUE(EntryOf(roots) == rootsEntry); // the same file, written into
    EXPECT_EQ(FolderEntries(place), (std::vector<std::string>{"nobodys.sem", "read-only.sem", "roots.sem"}));
}

// A file with other names keeps them all: each shows the new text.
TEST_F(SemFileSafeSave, AFileWithOtherHardLinksKeepsThem)
{
    std::string path = PathOf("kim.sem");
    WriteWholeFile(path, "previous");
    ASSERT_EQ(mkdir(PathOf("copies").c_str(), 0700), 0);
    ASSERT_EQ(link(path.c_str(), PathOf("other.sem").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), PathOf("copies/kim.sem").c_str()), 0);
    const Entry entry = EntryOf(path);
    SetDocumentLines({"new"});
    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    const std::string saved = SemBytes({"new"}, EmptyCellLines());
    for (const char* name : {"kim.sem", "other.sem", "copies/kim.sem"})
        EXPECT_EQ(ReadWholeFile(PathOf(name)), saved) << name;
    EXPECT_TRUE(EntryOf(path) == entry);
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"copies", "kim.sem", "other.sem"}));
}

/* ---- the new file beside the target ---- */

// Files that happen to lie beside the document, named as temporary files of
// other programs or of earlier versions of this one, neither stop a save nor
// are touched by it.
TEST_F(SemFileSafeSave, FilesBesideTheDocumentNeitherStopNorSufferASave)
{
    std::string path = PathOf("kim.sem");
    WriteWholeFile(path, "previous");
    std::vector<std::string> expected = {"kim.sem"};
    for (int n = 0; n < 120; n++) {
        std::string name = "kim.sem~" + std::to_string(n);
        WriteWholeFile(PathOf(name), name);
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path), EmptyDocumentBytes());
    EXPECT_EQ(FolderEntries(folder), expected);
    for (int n = 0; n < 120; n++)
        ASSERT_EQ(ReadWholeFile(PathOf("kim.sem~" + std::to_string(n))), "kim.sem~" + std::to_string(n));
}

// At every one of the writer's calls the folder shows no name that does not
// begin with a dot but the documents', whether the new file starts unnamed
// or, where the file system has no unnamed files, under a name; whether the
// document is replaced or, having a second name, written into.
std::string WatchedFolder;
std::vector<std::string> VisibleNames; // seen during the save, with the call
bool NoUnnamedFiles;                   // O_TMPFILE fails as on a file system without it

void LookAtFolder(const char* call)
{
    for (const std::string& name : FolderEntries(WatchedFolder))
        if (name != "kim.sem" && name != "lee.sem" && name[0] != '.')
            VisibleNames.push_back(std::string(call) + ": " + name);
}

const SemFileCalls WATCHING_CALLS = {
    [](const char* path, int flags, int mode) {
        LookAtFolder("open");
        if (NoUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE)
            return errno = EOPNOTSUPP, -1;
        return DefaultSemFileCalls.open(path, flags, mode);
    },
    [](int fd) {
        LookAtFolder("fdopen");
        return DefaultSemFileCalls.openStream(fd);
    },
    [](const void* bytes, size_t n, FILE* file) {
        LookAtFolder("write");
        return DefaultSemFileCalls.write(bytes, n, file);
    },
    [](FILE* file) {
        LookAtFolder("flush");
        return DefaultSemFileCalls.flush(file);
    },
    [](int fd) {
        LookAtFolder("fsync");
        return DefaultSemFileCalls.sync(fd);
    },
    [](FILE* file) {
        LookAtFolder("fclose");
        return DefaultSemFileCalls.close(file);
    },
    [](const char* from, const char* to) {
        LookAtFolder("rename");
        return DefaultSemFileCalls.rename(from, to);
    },
    [](int fd, const char* to) {
        LookAtFolder("link");
        int result = DefaultSemFileCalls.link(fd, to);
        LookAtFolder("after link");
        return result;
    },
    [](int fd, uid_t owner, gid_t group) {
        LookAtFolder("fchown");
        return DefaultSemFileCalls.chown(fd, owner, group);
    },
    [](int fd, off_t length) {
        LookAtFolder("ftruncate");
        return DefaultSemFileCalls.truncate(fd, length);
    },
};

TEST_F(SemFileSafeSave, TheNewFileIsNeverSeenAsADocument)
{
    SetSemFileCalls(&WATCHING_CALLS);
    for (bool unnamed : {true, false})
        for (bool linked : {false, true}) {
            std::string id = std::string(unnamed ? "unnamed" : "named") + (linked ? "-linked" : "");
            SCOPED_TRACE(id);
            WatchedFolder = PathOf(id);
            ASSERT_EQ(mkdir(WatchedFolder.c_str(), 0700), 0);
            std::string path = WatchedFolder + "/kim.sem";
            WriteWholeFile(path, "previous");
            if (linked) {
                ASSERT_EQ(link(path.c_str(), (WatchedFolder + "/lee.sem").c_str()), 0);
            }
            NoUnnamedFiles = !unnamed;
            VisibleNames.clear();
            ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
            EXPECT_EQ(VisibleNames, std::vector<std::string>{});
            EXPECT_EQ(FolderEntries(WatchedFolder).size(), linked ? 2u : 1u);
            EXPECT_EQ(ReadWholeFile(path), EmptyDocumentBytes());
        }
    NoUnnamedFiles = false;
}

// What a save killed half-way leaves beside the document, ".kim.sem." and
// eight letters or digits and "~", a regular file of this user's, goes with
// the next save. Nothing else does: not a name of another form or of another
// document, not a link, a folder or a file with a second name, nor the file
// of a save still running (it holds a lock on it).
TEST_F(SemFileSafeSave, ALaterSaveRemovesWhatAKilledSaveLeftAndNothingElse)
{
    std::string path = PathOf("kim.sem");
    WriteWholeFile(path, "previous");
    const std::vector<std::string> leftovers = {".kim.sem.Ab3dEf9h~", ".kim.sem.00000000~"};
    for (const std::string& name : leftovers)
        WriteWholeFile(PathOf(name), "half a save");
    std::vector<std::string> kept = {"kim.sem", "kim.sem~0", ".kim.sem.Short~", ".kim.sem.Ab3dEf9h",
                                     ".kim.sem.Ab3dEf9hX~", ".lee.sem.Ab3dEf9h~", ".kim.sem.Busy0000~",
                                     ".kim.sem.Linked00~", "linked-copy"};
    for (size_t i = 1; i < 6; i++)
        WriteWholeFile(PathOf(kept[i]), "not a leftover");
    WriteWholeFile(PathOf(".kim.sem.Busy0000~"), "a save still running");
    WriteWholeFile(PathOf(".kim.sem.Linked00~"), "two names");
    ASSERT_EQ(link(PathOf(".kim.sem.Linked00~").c_str(), PathOf("linked-copy").c_str()), 0);
    ASSERT_EQ(symlink("kim.sem~0", PathOf(".kim.sem.Symlink0~").c_str()), 0);
    ASSERT_EQ(mkdir(PathOf(".kim.sem.Folder00~").c_str(), 0700), 0);
    kept.push_back(".kim.sem.Symlink0~");
    kept.push_back(".kim.sem.Folder00~");
    if (geteuid() == 0) {
        WriteWholeFile(PathOf(".kim.sem.Nobodys0~"), "another user's");
        ASSERT_EQ(chown(PathOf(".kim.sem.Nobodys0~").c_str(), NOBODY, NOBODY), 0);
        kept.push_back(".kim.sem.Nobodys0~");
    }
    std::sort(kept.begin(), kept.end());
    int busy = open(PathOf(".kim.sem.Busy0000~").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);

    ASSERT_EQ(SaveSemFile(TestContext().world, path.c_str()), 1);
    close(busy);
    EXPECT_EQ(FolderEntries(folder), kept);
    EXPECT_EQ(ReadWholeFile(path), EmptyDocumentBytes());
    EXPECT_EQ(ReadWholeFile(PathOf(".kim.sem.Linked00~")), "two names");
}

} // namespace

/* ---- any bytes, for the checker's files ---- */

namespace {

using SemFileBytes = DocumentTest;

mode_t ModeOf(const std::string& path)
{
    struct stat s;
    return lstat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

// The bytes given, and the rules on what is written and with which mode:
// a new file within the umask and the widest mode, a replaced or written
// into one narrowed to it, never widened.
TEST_F(SemFileBytes, WritesTheBytesWithinTheWidestMode)
{
    const mode_t oldMask = umask(022);
    const std::string bytes("a,b\r\n\0c\n", 8);
    struct ModeCase {
        const char* id;
        int existing;    // 0: a new name; 1: a file of one name; 2: of two names (written into)
        mode_t before;   // the existing file's mode
        mode_t widest;
        mode_t after;
    };
    const ModeCase cases[] = {
        {"new-default", 0, 0, 07777, 0644},
        {"new-private", 0, 0, 0600, 0600},
        {"new-as-a-students-file", 0, 0, 0640, 0640},
        {"replaced-keeps-its-mode", 1, 0640, 07777, 0640},
        {"replaced-narrowed", 1, 0666, 0640, 0640},
        {"replaced-never-widened", 1, 0600, 0644, 0600},
        {"written-into-narrowed", 2, 0666, 0600, 0600},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = PathOf(std::string(c.id) + ".csv");
        if (c.existing) {
            WriteWholeFile(path, "previous, and longer than the new bytes");
            ASSERT_EQ(chmod(path.c_str(), c.before), 0);
            if (c.existing == 2) {
                ASSERT_EQ(link(path.c_str(), (path + ".link").c_str()), 0);
            }
        }
        SaveOptions options;
        options.widestMode = c.widest;
        ASSERT_EQ(SaveBytesFile(path.c_str(), bytes.data(), bytes.size(), options), 1);
        EXPECT_EQ(ReadWholeFile(path), bytes);
        EXPECT_EQ(ModeOf(path), c.after);
        if (c.existing == 2) {
            EXPECT_EQ(ReadWholeFile(path + ".link"), bytes);
        }
    }
    umask(oldMask);
    std::vector<std::string> names;
    for (const ModeCase& c : cases) {
        names.push_back(std::string(c.id) + ".csv");
        if (c.existing == 2)
            names.push_back(std::string(c.id) + ".csv.link");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FolderEntries(folder), names); // nothing beside them
}

// With keepExisting a name that is taken by anything is left alone; also one
// taken while the save runs, after the check at its start.
TEST_F(SemFileBytes, KeepExistingWritesOnlyANewName)
{
    SaveOptions keep;
    keep.keepExisting = 1;
    WriteWholeFile(PathOf("key.sem"), "the key");
    ASSERT_EQ(symlink("key.sem", PathOf("link.csv").c_str()), 0);
    ASSERT_EQ(symlink("missing.sem", PathOf("dangling.csv").c_str()), 0);
    ASSERT_EQ(mkdir(PathOf("folder.csv").c_str(), 0700), 0);
    for (const char* name : {"key.sem", "link.csv", "dangling.csv", "folder.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveBytesFile(PathOf(name).c_str(), "x", 1, keep), 0);
        EXPECT_EQ(LastSaveError(), EEXIST);
    }
    EXPECT_EQ(ReadWholeFile(PathOf("key.sem")), "the key");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"dangling.csv", "folder.csv", "key.sem", "link.csv"}));

    ASSERT_EQ(SaveBytesFile(PathOf("new.csv").c_str(), "x", 1, keep), 1);
    EXPECT_EQ(ReadWholeFile(PathOf("new.csv")), "x");

    // Another program takes the name while the bytes are written.
    static std::string planted;
    SemFileCalls calls = DefaultSemFileCalls;
    calls.write = [](const void* bytes, size_t n, FILE* file) {
        if (access(planted.c_str(), F_OK) != 0)
            WriteWholeFile(planted, "planted");
        return DefaultSemFileCalls.write(bytes, n, file);
    };
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
        planted = PathOf(unnamed ? "race-1.csv" : "race-2.csv");
        calls.open = unnamed ? DefaultSemFileCalls.open : [](const char* path, int flags, int mode) {
            if ((flags & O_TMPFILE) == O_TMPFILE)
                return errno = EOPNOTSUPP, -1;
            return DefaultSemFileCalls.open(path, flags, mode);
        };
        SetSemFileCalls(&calls);
        EXPECT_EQ(SaveBytesFile(planted.c_str(), "x", 1, keep), 0);
        SetSemFileCalls(nullptr);
        EXPECT_EQ(LastSaveError(), EEXIST);
        EXPECT_EQ(ReadWholeFile(planted), "planted");
    }
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"dangling.csv", "folder.csv", "key.sem", "link.csv",
                                                               "new.csv", "race-1.csv", "race-2.csv"}));
}

// Why a save failed, as the checker names it: never "Success". A FIFO is
// refused at once, with nobody reading it.
TEST_F(SemFileBytes, LastSaveErrorNamesTheReason)
{
    ASSERT_EQ(mkdir(PathOf("folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", PathOf("link-to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("link-loop", PathOf("link-loop").c_str()), 0);
    struct ErrorCase {
        std::string path;
        int error;
    };
    const ErrorCase cases[] = {
        {PathOf("folder"), EISDIR},
        {PathOf("fifo"), ENXIO},
        {PathOf("link-to-fifo"), ENXIO},
        {"/dev/null", ENXIO},
        {PathOf("link-loop"), ELOOP},
        {PathOf("no/such/folder.csv"), ENOENT},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SaveBytesFile(c.path.c_str(), "x", 1, SaveOptions()), 0);
        EXPECT_EQ(LastSaveError(), c.error) << strerror(LastSaveError());
    }
    // A disk that fails at its sync.
    SemFileCalls calls = DefaultSemFileCalls;
    calls.sync = [](int) { return errno = EIO, -1; };
    SetSemFileCalls(&calls);
    EXPECT_EQ(SaveBytesFile(PathOf("table.csv").c_str(), "x", 1, SaveOptions()), 0);
    SetSemFileCalls(nullptr);
    EXPECT_EQ(LastSaveError(), EIO);
    EXPECT_EQ(SaveBytesFile(PathOf("table.csv").c_str(), "x", 1, SaveOptions()), 1);
    EXPECT_EQ(LastSaveError(), 0);
    EXPECT_EQ(FolderEntries(folder),
              (std::vector<std::string>{"fifo", "folder", "link-loop", "link-to-fifo", "table.csv"}));
}

} // namespace

/* ---- links, folders that take no new file, and saves cut short ---- */

namespace {

using SemFileSharedFolder = DocumentTest;

// A child that has become uid (as AsUser) with XDG_STATE_HOME set to state
// (unset when empty); what body returned.
int AsUserWithState(uid_t uid, const std::string& state, const std::function<int()>& body)
{
    return AsUser(uid, [&] {
        if (state.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", state.c_str(), 1);
        return body();
    });
}

// What a save as another user returned: 1 for success, else 10 + the errno
// LastSaveError gave (so that EACCES comes back as 23).
int SaveAs(uid_t uid, const std::string& path, const std::string& state = "")
{
    return AsUserWithState(uid, state, [&] { return SaveSemFile(TestContext().world, path.c_str()) == 1 ? 1 : 10 + LastSaveError(); });
}

// A class folder as a lab machine has it: root's, sticky, open to all; each
// student has a private folder beside it. Student B puts at the name of A's
// document a link to A's private notes: A's save must not follow it (the
// kernel refuses it, and the writer leaves the following to the kernel),
// nor replace the link, nor leave anything behind. A link A made herself
// in the same folder is followed, as before: it writes the file it leads to.
TEST_F(SemFileSharedFolder, ALinkAnotherStudentPlantedIsNotFollowed)
{
    SharedScratchFolder shared("quillo-planted-link");
    if (!shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    const std::string guard = KernelGuardsLinks();
    if (!guard.empty())
        GTEST_SKIP() << guard;
    const std::string classFolder = shared / "class", privateFolder = shared / "kim-private";
    ASSERT_EQ(mkdir(classFolder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(classFolder.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(privateFolder.c_str(), 0700), 0);
    ASSERT_EQ(chown(privateFolder.c_str(), STUDENT_A, STUDENT_A), 0);
    const std::string notes = privateFolder + "/notes.txt";
    WriteWholeFile(notes, "A's private notes");
    ASSERT_EQ(chown(notes.c_str(), STUDENT_A, STUDENT_A), 0);
    ASSERT_EQ(chmod(notes.c_str(), 0600), 0);

    const std::string homework = classFolder + "/homework.sem";
    ASSERT_EQ(AsUser(STUDENT_B, [&] { return symlink(notes.c_str(), homework.c_str()) == 0 ? 1 : 0; }), 1);
    const Entry link = EntryOf(homework), notesEntry = EntryOf(notes);
    SetDocumentLines({"A's homework"});
    EXPECT_EQ(SaveAs(STUDENT_A, homework), 10 + EACCES);
    EXPECT_EQ(AsUser(STUDENT_A,
                     [&] {
                         SaveOptions options;
                         return SaveBytesFile(homework.c_str(), "x", 1, options) == 1 ? 1 : 10 + LastSaveError();
                     }),
              10 + EACCES);
    EXPECT_EQ(ReadWholeFile(notes), "A's private notes");
    EXPECT_TRUE(EntryOf(notes) == notesEntry);
    EXPECT_TRUE(EntryOf(homework) == link);
    EXPECT_EQ(FolderEntries(classFolder), std::vector<std::string>{"homework.sem"});
    EXPECT_EQ(FolderEntries(privateFolder), std::vector<std::string>{"notes.txt"});

    // A's own link, in the same folder, to a document in her private folder.
    const std::string own = classFolder + "/own.sem", real = privateFolder + "/real.sem";
    ASSERT_EQ(AsUser(STUDENT_A,
                     [&] {
                         WriteWholeFile(real, "old");
                         return symlink(real.c_str(), own.c_str()) == 0 ? 1 : 0;
                     }),
              1);
    EXPECT_EQ(SaveAs(STUDENT_A, own), 1);
    EXPECT_EQ(ReadWholeFile(real), SemBytes({"A's homework"}, EmptyCellLines()));
    EXPECT_TRUE(S_ISLNK(EntryOf(own).mode));
    EXPECT_EQ(FolderEntries(privateFolder), (std::vector<std::string>{"notes.txt", "real.sem"}));
}

// A file the user may write in a folder the user may not write: no new file
// can go beside it, so the text goes into the file itself, with the safety
// copy in the user's own state folder ($XDG_STATE_HOME/quillo, else
// ~/.local/state/quillo, made private), removed once the save is through.
// A file that cannot be written there is refused as before.
TEST_F(SemFileSharedFolder, AFileInAFolderThatTakesNoNewFileIsWrittenInto)
{
    SharedScratchFolder shared("quillo-read-only-folder");
    if (!shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    const std::string place = shared / "handed-out", home = shared / "home";
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), STUDENT_A, STUDENT_A), 0);
    const std::string mine = place + "/kim.sem", readOnly = place + "/key.sem";
    WriteWholeFile(mine, "previous text, longer than a short document would be" + std::string(600, '.'));
    WriteWholeFile(readOnly, "the key");
    ASSERT_EQ(chown(mine.c_str(), STUDENT_A, STUDENT_A), 0);
    ASSERT_EQ(chmod(mine.c_str(), 0640), 0);
    ASSERT_EQ(chmod(place.c_str(), 0555), 0); // root's, and A may not write in it
    SetDocumentLines({"new"});
    const std::string saved = SemBytes({"new"}, EmptyCellLines());
    struct StateCase {
        const char* id;
        std::string xdgStateHome;  // empty: unset, so the one under HOME
        std::string stateFolder;   // where the copy goes
    };
    const StateCase cases[] = {
        {"xdg-state-home", home + "/xdg", home + "/xdg/quillo"},
        {"home", "", home + "/.local/state/quillo"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.id);
        const Entry before = EntryOf(mine);
        int result = AsUserWithState(STUDENT_A, c.xdgStateHome, [&] {
            setenv("HOME", home.c_str(), 1);
            return SaveSemFile(TestContext().world, mine.c_str()) == 1 ? 1 : 10 + LastSaveError();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ReadWholeFile(mine), saved);
        EXPECT_TRUE(EntryOf(mine) == before); // the same file, its owner and mode kept
        EXPECT_EQ(FolderEntries(place), (std::vector<std::string>{"key.sem", "kim.sem"}));
        EXPECT_EQ(FolderEntries(c.stateFolder), std::vector<std::string>{}); // the copy went with the save
        EXPECT_EQ(EntryOf(c.stateFolder).mode, (mode_t)(S_IFDIR | 0700));
        EXPECT_EQ(EntryOf(c.stateFolder).owner, STUDENT_A);
        WriteWholeFile(mine, "previous");
    }
    EXPECT_EQ(AsUserWithState(STUDENT_A, home + "/xdg", [&] {
                  return SaveSemFile(TestContext().world, readOnly.c_str()) == 1 ? 1 : 10 + LastSaveError();
              }),
              10 + EACCES);
    EXPECT_EQ(ReadWholeFile(readOnly), "the key");
    // A state folder that another user made for this one is not used.
    const std::string foreign = shared / "foreign";
    ASSERT_EQ(mkdir(foreign.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((foreign + "/quillo").c_str(), 0777), 0);
    ASSERT_EQ(chmod((foreign + "/quillo").c_str(), 0777), 0);
    EXPECT_EQ(AsUserWithState(STUDENT_A, foreign, [&] {
                  return SaveSemFile(TestContext().world, mine.c_str()) == 1 ? 1 : 10 + LastSaveError();
              }),
              10 + EACCES);
    EXPECT_EQ(ReadWholeFile(mine), "previous");
    EXPECT_EQ(FolderEntries(foreign + "/quillo"), std::vector<std::string>{});
}

} // namespace

/* ---- saves cut short ---- */

namespace {

using SemFileKilledSave = DocumentTest;

// Every start of a document that lacks at least its last line reads as
// damaged: a save into the file itself empties it first and writes its last
// line by one write of its own, so that a kill while it writes leaves such a
// start, which the reader reports, and Open then offers the copy of the
// whole text. (A cut inside the last line may not: " 9 15" cut to " 9 1".)
TEST_F(SemFileKilledSave, EveryDocumentCutBeforeItsLastLineReadsAsDamaged)
{
    const std::string whole = SemBytes({"a", "", Repeat('x', 511)}, CellsWith(63, "  9 15"));
    const size_t lastLine = whole.size() - 8;
    for (size_t length = 0; length <= lastLine; length++) {
        std::string path = PathOf("cut.sem");
        WriteWholeFile(path, whole.substr(0, length));
        ASSERT_EQ(LoadSemFile(TestContext().world, path.c_str()), 1) << length;
        ASSERT_EQ(LastSemLoadOutcome(), SEM_DAMAGED) << length;
    }
}

// The writer's calls, each followed by a kill of the process when it is
// call number KillAt (what a write wrote is flushed first, as far as the
// kernel holds it, which is what a kill leaves).
int CallsMade, KillAt;
void KillHere()
{
    if (++CallsMade == KillAt)
        kill(getpid(), SIGKILL);
}
const SemFileCalls KILLING_CALLS = {
    [](const char* path, int flags, int mode) {
        int fd = DefaultSemFileCalls.open(path, flags, mode);
        KillHere();
        return fd;
    },
    [](int fd) {
        FILE* file = DefaultSemFileCalls.openStream(fd);
        KillHere();
        return file;
    },
    [](const void* bytes, size_t n, FILE* file) {
        size_t written = DefaultSemFileCalls.write(bytes, n, file);
        if (CallsMade + 1 == KillAt)
            fflush(file);
        KillHere();
        return written;
    },
    [](FILE* file) {
        int result = DefaultSemFileCalls.flush(file);
        KillHere();
        return result;
    },
    [](int fd) {
        int result = DefaultSemFileCalls.sync(fd);
        KillHere();
        return result;
    },
    [](FILE* file) {
        int result = DefaultSemFileCalls.close(file);
        KillHere();
        return result;
    },
    [](const char* from, const char* to) {
        int result = DefaultSemFileCalls.rename(from, to);
        KillHere();
        return result;
    },
    [](int fd, const char* to) {
        int result = DefaultSemFileCalls.link(fd, to);
        KillHere();
        return result;
    },
    [](int fd, uid_t owner, gid_t group) {
        int result = DefaultSemFileCalls.chown(fd, owner, group);
        KillHere();
        return result;
    },
    [](int fd, off_t length) {
        int result = DefaultSemFileCalls.truncate(fd, length);
        KillHere();
        return result;
    },
};

// A save of the document in a child that becomes uid (unless it is ours)
// and is killed after its call number killAt. 1 when it was killed there,
// 0 when it saved before (it made fewer calls), -1 otherwise.
int SaveKilledAt(const std::string& path, uid_t uid, const std::string& state, int killAt)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid((gid_t)uid) != 0 || setuid(uid) != 0))
            _exit(100);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        CallsMade = 0;
        KillAt = killAt;
        SetSemFileCalls(&KILLING_CALLS);
        _exit(SaveSemFile(TestContext().world, path.c_str()) == 1 ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return 1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// 1 when, for user uid, the newest copy FindSaveCopies gives for path holds
// text.
int NewestCopyHolds(const std::string& path, uid_t uid, const std::string& state, const std::string& text)
{
    auto check = [&] {
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        char* copies[4];
        int found = FindSaveCopies(path.c_str(), copies, 4);
        int holds = found > 0 && ReadWholeFile(copies[0]) == text;
        for (int i = 0; i < found; i++)
            free(copies[i]);
        return holds;
    };
    return uid == geteuid() ? check() : AsUser(uid, check);
}

// A save killed after each of the writer's calls in turn, for a document
// that is replaced, one with a second name, written into with its copy
// beside it, and one in a folder its user may not write, written into with
// the copy in the state folder (as a student, when run as root). After
// every kill the document holds the previous text or the new one; or it
// reads as damaged and the newest copy an interrupted save left holds the
// whole new text. Nothing shows but the documents, and the next save
// removes every copy.
TEST_F(SemFileKilledSave, AKillAtAnyStepLeavesTheDocumentOrAWholeCopy)
{
    const bool root = geteuid() == 0;
    SharedScratchFolder shared("quillo-killed-saves");
    if (root && !shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    const std::string base = root ? shared.Path().string() : folder;
    const std::string previous = SemBytes({"previous", "lines", "that are longer than the new ones"},
                                          std::vector<std::string>(64, "  1  2"));
    SetDocumentLines({"new"});
    TestContext().world[9] = {3, 4};
    struct KillCase {
        const char* id;
        int linked;          // a second name beside it: written into
        int folderReadOnly;  // a folder the user may not write: written into, the copy in the state folder
    };
    const KillCase cases[] = {{"replaced", 0, 0}, {"second-name", 1, 0}, {"read-only-folder", 0, 1}};
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.id);
        const uid_t user = root && c.folderReadOnly ? STUDENT_A : geteuid();
        const std::string place = base + "/" + c.id, state = base + "/" + c.id + "-state";
        ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
        ASSERT_EQ(chown(state.c_str(), user, user), 0);
        const std::string path = place + "/kim.sem";
        WriteWholeFile(path, previous);
        ASSERT_EQ(chown(path.c_str(), user, user), 0);
        if (c.linked) {
            ASSERT_EQ(link(path.c_str(), (place + "/lee.sem").c_str()), 0);
        }
        if (c.folderReadOnly) {
            ASSERT_EQ(chmod(place.c_str(), 0555), 0);
        }
        const std::vector<std::string> documents = FolderEntries(place);
        const std::string saved = SemBytes({"new"}, CellsWith(9, "  3  4"));
        int kills = 0, damaged = 0;
        for (int killAt = 1;; killAt++) {
            SCOPED_TRACE("killed after call " + std::to_string(killAt));
            ASSERT_LT(killAt, 500) << "the save never ends";
            WriteWholeFile(path, previous); // into the file: its names and owner stay
            SetDocumentLines({"new"});      // what the reader below replaced
            ClearGrid(TestContext().world);
            TestContext().world[9] = {3, 4};
            int killed = SaveKilledAt(path, user, state, killAt);
            ASSERT_GE(killed, 0);
            std::string now = ReadWholeFile(path);
            if (killed == 0) {
                EXPECT_EQ(now, saved);
                break;
            }
            kills++;
            for (const std::string& name : FolderEntries(place))
                EXPECT_TRUE(name[0] == '.' || std::find(documents.begin(), documents.end(), name) != documents.end())
                    << name;
            if (now == previous || now == saved)
                continue;
            damaged++;
            // A start of the new text without its last line: never new bytes
            // followed by old ones, never a last line cut short.
            EXPECT_EQ(saved.compare(0, now.size(), now), 0);
            EXPECT_LE(now.size(), saved.size() - 8);
            ASSERT_EQ(LoadSemFile(TestContext().world, path.c_str()), 1);
            EXPECT_EQ(LastSemLoadOutcome(), SEM_DAMAGED);
            EXPECT_EQ(NewestCopyHolds(path, user, state, saved), 1);
        }
        if (c.linked || c.folderReadOnly)
            EXPECT_GT(damaged, 0); // the kills reached the writes into the document
        else
            EXPECT_EQ(damaged, 0);
        printf("%s: killed after each of %d calls; %d left the document damaged, each with a whole copy\n", c.id,
               kills, damaged);
        // The next save, not cut short, removes every copy.
        WriteWholeFile(path, previous);
        SetDocumentLines({"new"});
        ClearGrid(TestContext().world);
        TestContext().world[9] = {3, 4};
        ASSERT_EQ(SaveKilledAt(path, user, state, 0), 0);
        EXPECT_EQ(ReadWholeFile(path), saved);
        EXPECT_EQ(FolderEntries(place), documents);
        if (access((state + "/quillo").c_str(), F_OK) == 0) {
            EXPECT_EQ(FolderEntries(state + "/quillo").size(), 0u);
        }
    }
}

} // namespace
