// The focus of this file is the .sem file as it lies on disk: the exact bytes
// the writer produces, what the reader makes of sound, foreign and damaged
// files, the damaged-file report, and the safe save that never loses the
// previous file.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document_fixture.h"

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
    ASSERT_EQ(SaveSemFile(path.c_str()), 1);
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
    RurAvezo[MakeCellIndex(0, 1)] = {3, 12};  // small circle named c6: cell line 1
    RurAvezo[MakeCellIndex(1, 0)] = {9, 15};  // column 1 row 0: cell line 8
    RurAvezo[MakeCellIndex(7, 7)] = {0, 4};   // an empty cell keeps the label it was left
    std::string path = PathOf("cells.sem");
    ASSERT_EQ(SaveSemFile(path.c_str()), 1);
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
    ASSERT_EQ(SaveSemFile(path.c_str()), 1);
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
    EXPECT_EQ(SaveSemFile(path.c_str()), 0);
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
        ASSERT_EQ(SaveSemFile(path.c_str()), 1);
        SetDocumentLines({"stale"});
        SyncRequests.clear();
        ASSERT_EQ(LoadSemFile(path.c_str()), 1);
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
        RurAvezo[c] = {c % 10, (int16_t)(c % 16)};
    std::string path = PathOf("world.sem");
    ASSERT_EQ(SaveSemFile(path.c_str()), 1);
    ClearGrid();
    ASSERT_EQ(LoadSemFile(path.c_str()), 1);
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(RurAvezo[c].kind, c % 10) << c;
        EXPECT_EQ(RurAvezo[c].label, c % 16) << c;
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
        ASSERT_EQ(LoadSemFile(path.c_str()), 1);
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
            ASSERT_GE(RurAvezo[cell].kind, 0);
            ASSERT_LE(RurAvezo[cell].kind, 9);
            ASSERT_GE(RurAvezo[cell].label, 0);
            ASSERT_LE(RurAvezo[cell].label, 15);
        }
    }
}

TEST_F(SemFileRead, ABadCellLineEmptiesOnlyThatCell)
{
    std::vector<std::string> cells(64, "  4  2");
    cells[5] = "  7 99";
    WriteWholeFile(PathOf("bad.sem"), SemBytes({"x"}, cells));
    ASSERT_EQ(LoadSemFile(PathOf("bad.sem").c_str()), 1);
    EXPECT_EQ(LastSemLoadOutcome(), SEM_DAMAGED);
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        EXPECT_EQ(RurAvezo[c].kind, c == 5 ? 0 : 4) << c;
        EXPECT_EQ(RurAvezo[c].label, c == 5 ? 0 : 2) << c;
    }
}

TEST_F(SemFileRead, CellsThatNoLineReachesKeepTheirContents)
{
    RurAvezo[62] = {8, 3};
    RurAvezo[63] = {6, 5};
    WriteWholeFile(PathOf("63.sem"), SemBytes({"x"}, std::vector<std::string>(63, "  1  0")));
    ASSERT_EQ(LoadSemFile(PathOf("63.sem").c_str()), 1);
    EXPECT_EQ(RurAvezo[62].kind, 1);
    EXPECT_EQ(RurAvezo[63].kind, 6);
    EXPECT_EQ(RurAvezo[63].label, 5);

    std::vector<std::string> cells(64, "  2  0");
    cells.push_back("  9  9");
    WriteWholeFile(PathOf("65.sem"), SemBytes({"x"}, cells));
    ASSERT_EQ(LoadSemFile(PathOf("65.sem").c_str()), 1);
    EXPECT_EQ(RurAvezo[63].kind, 2);
    EXPECT_EQ(RurAvezo[0].kind, 2);
}

TEST_F(SemFileRead, AFileThatCannotBeOpenedChangesNothing)
{
    SetDocumentLines({"keep", "these"});
    RurAvezo[3] = {5, 1};
    mkdir(PathOf("folder.sem").c_str(), 0700);
    for (const std::string& name : {std::string("missing.sem"), std::string("folder.sem")}) {
        SCOPED_TRACE(name);
        SyncRequests.clear();
        EXPECT_EQ(LoadSemFile(PathOf(name).c_str()), 0);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_CANNOT_OPEN);
        EXPECT_EQ(DocumentLines(), (std::vector<std::string>{"keep", "these"}));
        EXPECT_EQ(RurAvezo[3].kind, 5);
        EXPECT_TRUE(Reports.empty());
        EXPECT_TRUE(SyncRequests.empty());
    }
    EXPECT_EQ(LoadSemFile(PathOf("missing.sem").c_str()), 0);
    EXPECT_EQ(LastSemLoadError(), ENOENT);
}

// Allocations of entry texts: the first FailFrom - 1 succeed, the rest fail.
int AllocationsLeft;
void* FailingAllocator(size_t bytes) { return AllocationsLeft-- > 0 ? malloc(bytes) : nullptr; }

TEST_F(SemFileRead, RunningOutOfMemoryLeavesAUsableDocument)
{
    RurAvezo[0] = {5, 1};
    WriteWholeFile(PathOf("doc.sem"), SemBytes({"a", "b", "c"}, std::vector<std::string>(64, "  1  0")));
    for (int succeed : {0, 2}) {
        SCOPED_TRACE(succeed);
        SyncRequests.clear();
        AllocationsLeft = succeed;
        SetFormulaTextAllocator(FailingAllocator);
        EXPECT_EQ(LoadSemFile(PathOf("doc.sem").c_str()), 0);
        SetFormulaTextAllocator(nullptr);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_OUT_OF_MEMORY);
        EXPECT_EQ(SyncRequests, std::vector<int>{1});
        std::vector<std::string> expected = succeed == 0 ? std::vector<std::string>{""}
                                                         : std::vector<std::string>{"a", "b"};
        EXPECT_EQ(DocumentLines(), expected);
        EXPECT_EQ(RurAvezo[0].kind, 5); // the grid is untouched
        EXPECT_TRUE(Reports.empty());
    }
}

TEST_F(SemFileRead, WithoutAnEditorAtLeastOneLineRemains)
{
    SetSyncFormulasHook(nullptr);
    WriteWholeFile(PathOf("none.sem"), SemBytes({}, EmptyCellLines()));
    ASSERT_EQ(LoadSemFile(PathOf("none.sem").c_str()), 1);
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_STREQ(FormulaLines.lines[0], "");
}

/* ---- the safe save ---- */

// Which of the writer's calls fails, and on which of its uses.
struct FailurePlan {
    const char* step; // "open", "openStream", "write", "flush", "sync", "close", "rename"
    int use;          // 1-based use of that call that fails
};
FailurePlan Plan;
int Uses;

bool FailsNow(const char* step) { return strcmp(Plan.step, step) == 0 && ++Uses == Plan.use; }

const SemFileCalls FAILING_CALLS = {
    [](const char* path, int flags, int mode) {
        return FailsNow("open") ? (errno = EACCES, -1) : DefaultSemFileCalls.open(path, flags, mode);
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
};

TEST_F(SemFileSafeSave, AnyFailingStepLeavesThePreviousFileWhole)
{
    std::string path = PathOf("kim.sem");
    std::string previous = SemBytes({"previous"}, EmptyCellLines());
    WriteWholeFile(path, previous);
    SetDocumentLines({"new", "lines"});
    RurAvezo[9] = {1, 1};
    // 1 header + 2 lines of text and line end each + separator + 64 cells.
    const int WRITES = 1 + 4 + 1 + 64;
    std::vector<FailurePlan> plans = {{"open", 1}, {"openStream", 1}, {"flush", 1},
                                      {"sync", 1}, {"close", 1},      {"rename", 1}};
    for (int use = 1; use <= WRITES; use++)
        plans.push_back({"write", use});
    SetSemFileCalls(&FAILING_CALLS);
    for (const FailurePlan& plan : plans) {
        SCOPED_TRACE(std::string(plan.step) + " " + std::to_string(plan.use));
        Plan = plan;
        Uses = 0;
        EXPECT_EQ(SaveSemFile(path.c_str()), 0);
        EXPECT_EQ(Uses, plan.use);
        EXPECT_EQ(ReadWholeFile(path), previous);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"kim.sem"});
    }
    Plan = {"write", WRITES + 1};
    Uses = 0;
    EXPECT_EQ(SaveSemFile(path.c_str()), 1);
    EXPECT_EQ(Uses, WRITES);
    EXPECT_NE(ReadWholeFile(path), previous);
}

TEST_F(SemFileSafeSave, ASaveReplacesTheFileAndKeepsItsPermissions)
{
    std::string path = PathOf("kim.sem");
    WriteWholeFile(path, "old");
    chmod(path.c_str(), 0640);
    WriteWholeFile(path + "~0", "someone else's file");
    ASSERT_EQ(SaveSemFile(path.c_str()), 1);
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
    ASSERT_EQ(SaveSemFile(PathOf("link.sem").c_str()), 1);
    struct stat status;
    ASSERT_EQ(lstat(PathOf("link.sem").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadWholeFile(PathOf("real/kim.sem")), EmptyDocumentBytes());
}

TEST_F(SemFileSafeSave, AFolderThatDoesNotExistFails)
{
    EXPECT_EQ(SaveSemFile(PathOf("no/such/folder/kim.sem").c_str()), 0);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{});
}

} // namespace
