// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch folder of a test's own, made fresh and empty under the
// temporary folder ($TMPDIR, which ctest points into the build tree) and
// removed with everything in it when the ScratchFolder goes: at the end of
// the test, and also when a failed assertion ends the test early. Should a
// Watchdog end the process instead (tests/support/watchdog.h), it removes
// the folders alive at that moment.
//
//   ScratchFolder folder("quillo-lesson");   // $TMPDIR/quillo-lesson-Xy12Ab
//   std::string path = folder / "lesson.sem";
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace scratch_detail {

// The paths of the folders alive now, in fixed buffers that a signal
// handler may read. Few tests hold more than one folder at a time.
constexpr int SLOTS = 8;
constexpr size_t PATH_SIZE = 4096;
inline char Live[SLOTS][PATH_SIZE];

inline void Enlist(const std::string& path)
{
    for (char* slot : Live)
        if (slot[0] == 0 && path.size() < PATH_SIZE) {
            std::memcpy(slot, path.c_str(), path.size() + 1);
            return;
        }
}

inline void Strike(const std::string& path)
{
    for (char* slot : Live)
        if (path == slot)
            slot[0] = 0;
}

} // namespace scratch_detail

// Removes every scratch folder alive now with rm -rf, for a process about
// to end from a signal handler: fork, execve and waitpid alone, all of them
// safe there.
inline void RemoveLiveScratchFolders()
{
    for (char* path : scratch_detail::Live) {
        if (path[0] == 0)
            continue;
        pid_t child = fork();
        if (child == 0) {
            char* const argv[] = {(char*)"rm", (char*)"-rf", (char*)"--", path, nullptr};
            char* const envp[] = {nullptr};
            execve("/bin/rm", argv, envp);
            _exit(127);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
        path[0] = 0;
    }
}

class ScratchFolder {
public:
    std::filesystem::path path;

    // $TMPDIR/<name>-XXXXXX (or under another folder), six characters
    // making it new; a '/' in name (as in a parameterised test's name)
    // becomes '-'.
    explicit ScratchFolder(std::string name,
                           const std::filesystem::path& under = std::filesystem::temp_directory_path())
    {
        for (char& c : name)
            if (c == '/')
                c = '-';
        std::string pattern = (under / (name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("cannot make a scratch folder", pattern,
                                                    std::error_code(errno, std::generic_category()));
        path = pattern;
        scratch_detail::Enlist(pattern);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        scratch_detail::Strike(path.string());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The path of `name` (UTF-8) in the folder.
    std::string operator/(const std::string& name) const { return (path / std::filesystem::u8path(name)).string(); }
};
