// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is that reading a document always ends, and soon:
// names that are no regular file (devices, a FIFO nobody writes to, a
// socket, a folder) are refused at once, and a huge damaged file is read no
// further than the point where it is known to be damaged. An open that would
// block, or a read that would run on, ends the test through a watchdog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document_fixture.h"
#include "tests/support/special_files.h"
#include "tests/support/watchdog.h"
#include "tests/support/test_context.h"

namespace {

using SemFileBoundedRead = DocumentTest;

std::string RepeatedLine(const std::string& line, int times)
{
    std::string out;
    for (int i = 0; i < times; i++)
        out += line;
    return out;
}

// LoadSemFile under a watchdog.
int GuardedLoad(const std::string& path)
{
    Watchdog guard("LoadSemFile(\"" + path + "\")");
    return LoadSemFile(TestContext().world, path.c_str());
}

TEST_F(SemFileBoundedRead, WhatIsNoRegularFileIsRefusedAtOnceAndChangesNothing)
{
    ASSERT_EQ(mkfifo(PathOf("fifo.sem").c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(PathOf("socket.sem")));
    ASSERT_EQ(mkdir(PathOf("folder.sem").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/zero", PathOf("zero.sem").c_str()), 0);
    ASSERT_EQ(symlink("fifo.sem", PathOf("link-to-fifo.sem").c_str()), 0);
    struct {
        std::string path;
        int error;     // LastSemLoadError
        unsigned type; // LastSemLoadFileType
    } cases[] = {
        {"/dev/zero", 0, S_IFCHR},
        {"/dev/urandom", 0, S_IFCHR},
        {"/dev/null", 0, S_IFCHR},
        {PathOf("fifo.sem"), 0, S_IFIFO},
        {PathOf("socket.sem"), 0, S_IFSOCK},
        {PathOf("folder.sem"), EISDIR, S_IFDIR},
        {PathOf("zero.sem"), 0, S_IFCHR},
        {PathOf("link-to-fifo.sem"), 0, S_IFIFO},
        {PathOf("missing.sem"), ENOENT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SetDocumentLines({"keep", "these"});
        TestContext().world[3] = {5, 1};
        Reports.clear();
        SyncRequests.clear();
        EXPECT_EQ(GuardedLoad(c.path), 0);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_CANNOT_OPEN);
        EXPECT_EQ(LastSemLoadError(), c.error);
        EXPECT_EQ(LastSemLoadFileType(), c.type);
        EXPECT_EQ(DocumentLines(), (std::vector<std::string>{"keep", "these"}));
        EXPECT_EQ(TestContext().world[3].kind, 5);
        EXPECT_TRUE(Reports.empty());
        EXPECT_TRUE(SyncRequests.empty());
    }
}

TEST_F(SemFileBoundedRead, ALinkToARegularFileIsRead)
{
    ASSERT_EQ(mkdir(PathOf("real").c_str(), 0700), 0);
    WriteWholeFile(PathOf("real/kim.sem"), SemBytes({"x", "y"}, EmptyCellLines()));
    ASSERT_EQ(symlink("real/kim.sem", PathOf("link.sem").c_str()), 0);
    ASSERT_EQ(symlink("link.sem", PathOf("link-to-link.sem").c_str()), 0);
    for (const char* name : {"link.sem", "link-to-link.sem"}) {
        SCOPED_TRACE(name);
        SetDocumentLines({"old"});
        ASSERT_EQ(GuardedLoad(PathOf(name)), 1);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_LOADED);
        EXPECT_EQ(DocumentLines(), (std::vector<std::string>{"x", "y"}));
        EXPECT_TRUE(Reports.empty());
    }
}

// Bytes this thread has read through read(2) and its kin so far: the
// "rchar" of /proc/thread-self/io; -1 when it cannot be told.
long long BytesReadSoFar()
{
    std::ifstream io("/proc/thread-self/io");
    std::string name;
    long long value = -1;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return -1;
}

// A file of `size` bytes: start, then line again and again up to 1 MiB,
// then a hole (zero bytes, which take no room on the disk).
bool WriteHugeFile(const std::string& path, const std::string& start, const std::string& line, off_t size)
{
    std::string bytes = start;
    while (bytes.size() < (1u << 20))
        bytes += line;
    WriteWholeFile(path, bytes);
    return truncate(path.c_str(), size) == 0;
}

const std::string HEADER = "** Editing this file is not recommended. **\r\n";

// Huge files damaged near their start: each is read only as far as the
// damage, reported once, and leaves what was read before it.
TEST_F(SemFileBoundedRead, AHugeDamagedFileIsReadOnlyAsFarAsTheDamage)
{
    const off_t SIZE = 200ll << 20;
    const Cell OLD = {7, 3}; // in every cell beforehand
    const Cell READ = {1, 0};
    struct {
        const char* id;
        std::string start, line; // the file: start, then line over and over
        std::vector<std::string> lines; // FormulaLines afterwards
        int cellsRead;           // cells 0 .. cellsRead-1 hold READ
        int cellEmptied;         // the cell of the bad line, emptied; -1 for none
    } cases[] = {
        {"formula-lines-without-end", HEADER, "x\r\n", std::vector<std::string>(50, "x"), 0, -1},
        {"cell-lines-without-end", HEADER + "x\r\n**\r\n", "  1  0\r\n", {"x"}, 64, -1},
        {"bad-cell-line", HEADER + "x\r\n**\r\n" + RepeatedLine("  1  0\r\n", 10) + "  1 99\r\n", "  1  0\r\n",
         {"x"}, 10, 10},
        {"zeros-after-the-cells", SemBytes({"x"}, std::vector<std::string>(64, "  1  0")), "", {"x"}, 64, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = PathOf(std::string(c.id) + ".sem");
        ASSERT_TRUE(WriteHugeFile(path, c.start, c.line.empty() ? std::string(1, '\0') : c.line, SIZE));
        SetDocumentLines({"old"});
        for (CellIndex cell = 0; cell < GRID_CELLS; cell++)
            TestContext().world[cell] = OLD;
        Reports.clear();
        SyncRequests.clear();
        long long before = BytesReadSoFar();
        ASSERT_GE(before, 0) << "needs /proc/thread-self/io";
        ASSERT_EQ(GuardedLoad(path), 1);
        long long read = BytesReadSoFar() - before;
        // The damage lies within the first 60 KiB: 50 formula lines, or 65
        // cell lines, of 511 bytes at most, and a few buffers more.
        EXPECT_LT(read, 256 << 10);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_DAMAGED);
        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_EQ(Reports[0].fatal, 1);
        EXPECT_EQ(SyncRequests, std::vector<int>{1});
        EXPECT_EQ(DocumentLines(), c.lines);
        for (CellIndex cell = 0; cell < GRID_CELLS; cell++) {
            Cell expected = cell == c.cellEmptied ? Cell{0, 0} : cell < c.cellsRead ? READ : OLD;
            ASSERT_EQ(TestContext().world[cell].kind, expected.kind) << cell;
            ASSERT_EQ(TestContext().world[cell].label, expected.label) << cell;
        }
        unlink(path.c_str());
    }
}

} // namespace
