// SPDX-License-Identifier: GPL-3.0-or-later
// Tests that act as a user other than the one running them: root's tests
// become user 65534 ("nobody"), or two students of a shared class folder,
// in a child process. Such a user must be able to reach the test's files,
// so their scratch folder is not the usual one under $TMPDIR (which ctest
// points into the build tree, whose parents may be private, as a home
// folder is): it is a folder of its own under the system's temporary folder,
// every folder on the way searchable by all, itself mode 0755, removed with
// everything in it at the end of the test whatever happens.
//
//   SharedScratchFolder shared("quillo-links");
//   if (!shared.Problem().empty())
//       GTEST_SKIP() << shared.Problem();
//   int saved = AsUser(STUDENT_A, [&] { return SaveSemFile((shared / "a.sem").c_str()); });
//
// The user ids need no account: setuid takes any id, and a file's owner is
// a number. They are chosen far from the ids Debian gives accounts.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/scratch_folder.h"

constexpr uid_t NOBODY = 65534;      // the other user of root's tests
constexpr uid_t STUDENT_A = 61001;   // two students sharing a class folder
constexpr uid_t STUDENT_B = 61002;
constexpr uid_t TEACHER = 61003;

// The system's temporary folder, whatever $TMPDIR says.
inline std::filesystem::path SystemTemporaryFolder()
{
    return P_tmpdir;
}

class SharedScratchFolder {
public:
    explicit SharedScratchFolder(const std::string& name)
    {
        if (geteuid() != 0) {
            problem = "only root can act as another user";
            return;
        }
        std::filesystem::path base = SystemTemporaryFolder();
        for (std::filesystem::path on = base; !on.empty(); on = on.parent_path()) {
            struct stat s;
            if (stat(on.c_str(), &s) != 0 || !S_ISDIR(s.st_mode) || (s.st_mode & S_IXOTH) == 0) {
                problem = "other users cannot pass through " + on.string();
                return;
            }
            if (on == on.root_path())
                break;
        }
        try {
            scratch = std::make_unique<ScratchFolder>(name, base);
        } catch (const std::exception& e) {
            problem = std::string("no scratch folder under ") + base.string() + ": " + e.what();
            return;
        }
        if (chmod(scratch->path.c_str(), 0755) != 0) {
            problem = "cannot open " + scratch->path.string() + " to other users";
            scratch.reset();
        }
    }

    // Empty when the folder is there for other users; else why it is not, for
    // the test to skip with.
    const std::string& Problem() const { return problem; }
    const std::filesystem::path& Path() const { return scratch->path; }
    std::string operator/(const std::string& name) const { return *scratch / name; }

private:
    std::unique_ptr<ScratchFolder> scratch;
    std::string problem;
};

// Runs body in a child process that has become user uid (group uid, no
// other groups); what body returned (0 to 99), or -1 when the child could
// not become that user or did not end normally.
inline int AsUser(uid_t uid, const std::function<int()>& body)
{
    fflush(nullptr); // the child's exit must not write the parent's buffers twice
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid((gid_t)uid) != 0 || setuid(uid) != 0)
            _exit(100);
        int result = body();
        fflush(nullptr);
        _exit(result < 0 || result > 99 ? 99 : result);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

// The kernel's guard on links in shared folders (fs.protected_symlinks, on
// by default in Debian): a link in a sticky folder that anyone may write is
// followed only by its owner or when the folder's owner owns it. Tests of
// links planted by another user need it on. Run as root on a machine that
// has it off (a container may), it is turned on, to Debian's default, and
// left on. Empty when it is on; else why not, for the test to skip with.
inline std::string KernelGuardsLinks()
{
    const char* setting = "/proc/sys/fs/protected_symlinks";
    auto read = [&] {
        FILE* file = fopen(setting, "r");
        int value = -1;
        if (file != nullptr) {
            if (fscanf(file, "%d", &value) != 1)
                value = -1;
            fclose(file);
        }
        return value;
    };
    if (read() >= 1)
        return "";
    if (geteuid() == 0) {
        FILE* file = fopen(setting, "w");
        if (file != nullptr) {
            fputs("1\n", file);
            fclose(file);
        }
        if (read() >= 1)
            return "";
    }
    return "fs.protected_symlinks is off here and cannot be turned on";
}
