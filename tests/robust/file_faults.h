// SPDX-License-Identifier: GPL-3.0-or-later
// Faults in the .sem writer's file calls, for the failing-disk tests and
// their child program: a table of calls that counts every call the writer
// makes, remembers their names, and makes the call numbered `failAt` fail
// (or, with a stop hook, hands it to the hook instead).
//
// A failing call fails as a full or broken disk would: open, write, flush,
// close, link and ftruncate with ENOSPC, fsync with EIO, rename with EXDEV;
// a failing write writes half of its bytes first, and a failing close closes
// the file all the same. A failing fchown fails with EPERM, as it does for
// a user who may not give a file away.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "document/semfile.h"

namespace robust {

struct FileFaultPlan {
    int failAt = 0;                 // the call to fail, 1-based; 0 = none
    int calls = 0;                  // calls made since the plan was armed
    std::vector<std::string> names; // "open", "fdopen", "write 1", ..., "flush", "fsync", "fclose", "link", "rename", ...
    int writes = 0;
    // When set, the call numbered failAt goes to the hook instead of
    // failing (after a write has written its bytes and flushed them).
    void (*stop)(const std::string& name) = nullptr;
};

inline FileFaultPlan& FaultPlan()
{
    static FileFaultPlan plan;
    return plan;
}

// Counts the call; 1 when it is the one to fail.
inline int FaultHere(const std::string& name)
{
    FileFaultPlan& plan = FaultPlan();
    plan.names.push_back(name);
    return ++plan.calls == plan.failAt && plan.stop == nullptr;
}
inline void StopHere(const std::string& name)
{
    FileFaultPlan& plan = FaultPlan();
    if (plan.calls == plan.failAt && plan.stop != nullptr)
        plan.stop(name);
}

inline int FaultyOpen(const char* path, int flags, int mode)
{
    if (FaultHere("open")) {
        errno = ENOSPC;
        return -1;
    }
    StopHere("open");
    return DefaultSemFileCalls.open(path, flags, mode);
}
inline FILE* FaultyOpenStream(int fd)
{
    if (FaultHere("fdopen")) {
        errno = ENOMEM;
        return nullptr;
    }
    StopHere("fdopen");
    return DefaultSemFileCalls.openStream(fd);
}
inline size_t FaultyWrite(const void* bytes, size_t n, FILE* file)
{
    std::string name = "write " + std::to_string(++FaultPlan().writes);
    if (FaultHere(name)) {
        size_t written = DefaultSemFileCalls.write(bytes, n / 2, file);
        errno = ENOSPC;
        return written;
    }
    size_t written = DefaultSemFileCalls.write(bytes, n, file);
    if (FaultPlan().calls == FaultPlan().failAt && FaultPlan().stop != nullptr) {
        fflush(file); // what was written so far is on disk when the program dies
        StopHere(name);
    }
    return written;
}
inline int FaultyFlush(FILE* file)
{
    if (FaultHere("flush")) {
        errno = ENOSPC;
        return EOF;
    }
    StopHere("flush");
    return DefaultSemFileCalls.flush(file);
}
inline int FaultySync(int fd)
{
    if (FaultHere("fsync")) {
        errno = EIO;
        return -1;
    }
    StopHere("fsync");
    return DefaultSemFileCalls.sync(fd);
}
inline int FaultyClose(FILE* file)
{
    if (FaultHere("fclose")) {
        DefaultSemFileCalls.close(file);
        errno = ENOSPC;
        return EOF;
    }
    StopHere("fclose");
    return DefaultSemFileCalls.close(file);
}
inline int FaultyRename(const char* from, const char* to)
{
    if (FaultHere("rename")) {
        errno = EXDEV;
        return -1;
    }
    StopHere("rename");
    return DefaultSemFileCalls.rename(from, to);
}

inline int FaultyLink(int fd, const char* to)
{
    if (FaultHere("link")) {
        errno = ENOSPC;
        return -1;
    }
    StopHere("link");
    return DefaultSemFileCalls.link(fd, to);
}
inline int FaultyChown(int fd, uid_t owner, gid_t group)
{
    if (FaultHere("fchown")) {
        errno = EPERM;
        return -1;
    }
    StopHere("fchown");
    return DefaultSemFileCalls.chown(fd, owner, group);
}
inline int FaultyTruncate(int fd, off_t length)
{
    if (FaultHere("ftruncate")) {
        errno = ENOSPC;
        return -1;
    }
    StopHere("ftruncate");
    return DefaultSemFileCalls.truncate(fd, length);
}

inline const SemFileCalls FAULTY_CALLS = {
    FaultyOpen,  FaultyOpenStream, FaultyWrite, FaultyFlush,   FaultySync,
    FaultyClose, FaultyRename,     FaultyLink,  FaultyChown,   FaultyTruncate,
};

// Arms the plan for the next save: fail (or stop at) call number failAt.
inline void ArmFault(int failAt, void (*stop)(const std::string&) = nullptr)
{
    FileFaultPlan& plan = FaultPlan();
    plan = FileFaultPlan();
    plan.failAt = failAt;
    plan.stop = stop;
    SetSemFileCalls(&FAULTY_CALLS);
}

inline void DisarmFault() { SetSemFileCalls(nullptr); }

} // namespace robust
