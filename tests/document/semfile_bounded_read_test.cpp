// The focus of this file is that reading a document always ends, and soon:
// names that are no regular file (devices, a FIFO nobody writes to, a
// socket, a folder) are refused at once, and a huge damaged file is read no
// further than the point where it is known to be damaged. An open that would
// block, or a read that would run on, ends the test through a watchdog.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include "tests/support/watchdog.h"

namespace {

using SemFileBoundedRead = DocumentTest;

// A Unix socket's name at path, nobody listening.
bool MakeSocket(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool made = fd >= 0 && bind(fd, (const sockaddr*)&address, sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return made;
}

// LoadSemFile under a watchdog.
int GuardedLoad(const std::string& path)
{
    Watchdog guard("LoadSemFile(\"" + path + "\")");
    return LoadSemFile(path.c_str());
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
        RurAvezo[3] = {5, 1};
        Reports.clear();
        SyncRequests.clear();
        EXPECT_EQ(GuardedLoad(c.path), 0);
        EXPECT_EQ(LastSemLoadOutcome(), SEM_CANNOT_OPEN);
        EXPECT_EQ(LastSemLoadError(), c.error);
        EXPECT_EQ(LastSemLoadFileType(), c.type);
        EXPECT_EQ(DocumentLines(), (std::vector<std::string>{"keep", "these"}));
        EXPECT_EQ(RurAvezo[3].kind, 5);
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

} // namespace
