// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings file (ReadSetting and WriteSetting of platform.h):
// quillo/quillo.conf in the user's configuration folder, its text as
// settings_text.h reads and writes it. Plain POSIX, no window system.
//
// Nothing here may keep the window waiting. The file is opened without
// waiting (O_NONBLOCK: a FIFO in its place gives its open back at once) and
// used only when it is a regular file; a write takes quillo.conf.lock, the
// lock file that Qt's settings have always used (so that a program of an
// older version respects it), trying for a fifth of a second at most, and
// puts the new text in place by renaming a whole new file over the old.
// Whatever fails, the program goes on (with the defaults when reading) and
// says so in one line on standard error, once in a run.
#include "platform/platform.h"
#include "platform/settings_text.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A settings file larger than this is not ours: it is not read.
constexpr off_t MAX_SETTINGS_BYTES = 64 * 1024;

// How a write waits for a lock that another program holds: this many tries,
// this far apart (at most about 200 ms in all).
constexpr int LOCK_TRIES = 10;
constexpr long LOCK_PAUSE_NS = 20L * 1000 * 1000;

// A lock older than this is left over from a program that ended without
// removing it (a write holds the lock for a few milliseconds), wherever that
// program ran; it is removed. Qt's lock files count as stale after the same.
constexpr time_t STALE_LOCK_SECONDS = 30;

// The one line of the run about the settings has been said.
bool Said = false;

// Says on standard error, once in a run, what failed with the settings:
// "Quillo: PATH: WHAT; CONSEQUENCE".
void SayOnce(const std::string& path, const std::string& what, const char* consequence)
{
    if (Said)
        return;
    Said = true;
    std::fprintf(stderr, "Quillo: %s: %s; %s\n", path.c_str(), what.c_str(), consequence);
    std::fflush(stderr);
}

const char DEFAULTS_USED[] = "the default settings are used";
const char NOT_SAVED[] = "the setting is not saved";

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config (the home folder from $HOME, else the user database).
std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "";
    }
    return std::string(home) + "/.config";
}

// The folder of the program's settings, and the file. Worked out at each
// use, so that they follow $XDG_CONFIG_HOME as it is now.
std::string SettingsFolder() { return ConfigFolder() + "/quillo"; }
std::string SettingsPath() { return SettingsFolder() + "/quillo.conf"; }

// What a file that is not a regular file is, for the message.
std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "not a regular file (FIFO)";
    if (S_ISSOCK(mode))
        return "not a regular file (socket)";
    if (S_ISCHR(mode))
        return "not a regular file (character device)";
    if (S_ISBLK(mode))
        return "not a regular file (block device)";
    if (S_ISLNK(mode))
        return "not a regular file (symbolic link)";
    return "not a regular file";
}

// What is known of the settings file once read.
struct SettingsFile {
    std::string text; // its bytes; empty when there is none
    int exists;       // 1 when there is a file
    mode_t mode;      // its permissions, when there is one
};

// Reads the settings file at path into *file. 1 when done, also when there
// is no such file; 0 with the reason in *why. Never waits for a writer.
int ReadSettingsFile(const std::string& path, SettingsFile* file, std::string* why)
{
    std::string* text = &file->text;
    text->clear();
    file->exists = 0;
    file->mode = 0;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        if (errno == ENOENT)
            return 1;
        // A socket cannot be opened at all (ENXIO): name what it is.
        int error = errno;
        *why = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? KindOf(st.st_mode) : std::strerror(error);
        return 0;
    }
    int ok = 0;
    if (fstat(fd, &st) != 0)
        *why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        *why = KindOf(st.st_mode);
    else if (st.st_size > MAX_SETTINGS_BYTES)
        *why = "larger than 64 KiB, not a settings file";
    else
        ok = 1;
    char buffer[4096];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = std::strerror(errno);
            ok = 0;
        } else if (n == 0) {
            break;
        } else if ((off_t)(text->size() + (size_t)n) > MAX_SETTINGS_BYTES) {
            *why = "larger than 64 KiB, not a settings file"; // it grew while read
            ok = 0;
        } else {
            text->append(buffer, (size_t)n);
        }
    }
    if (ok) {
        file->exists = 1;
        file->mode = st.st_mode & 07777;
    }
    close(fd);
    return ok;
}

// Makes the folder and those above it unless they are there; 0 with the
// reason when it cannot. A new folder is the user's alone, as the
// configuration folder should be.
int MakeFolders(const std::string& folder, std::string* why)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = std::strerror(errno);
            return 0;
        }
        if (slash == std::string::npos)
            return 1;
    }
}

// The host's name, as lock files give it.
std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {0};
    if (gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}

// What a lock file that is there says and whether it still counts.
enum LockState { LOCK_GONE, LOCK_HELD, LOCK_STALE, LOCK_REFUSED };

// Looks at the lock file that stopped ours: LOCK_GONE when it went
// meanwhile; LOCK_STALE when it is left over (older than
// STALE_LOCK_SECONDS, or naming a process of this host that is gone);
// LOCK_HELD, with its holder in *why, while it may be in use; LOCK_REFUSED,
// with the reason, for what is no lock file of a program (a folder, a FIFO,
// a link) or cannot be looked at. Its content is Qt's: the process id, the
// program's name and the host's name, one a line.
LockState LookAtLock(const std::string& lockPath, std::string* why)
{
    struct stat st;
    if (lstat(lockPath.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return LOCK_GONE;
        *why = std::strerror(errno);
        return LOCK_REFUSED;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = KindOf(st.st_mode) + ", not a lock file";
        return LOCK_REFUSED;
    }
    if (time(nullptr) - st.st_mtime > STALE_LOCK_SECONDS)
        return LOCK_STALE;
    char content[512] = {0};
    int fd = open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LOCK_GONE : LOCK_HELD;
    ssize_t n = 0;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = read(fd, content, sizeof content - 1);
    close(fd);
    if (n < 0)
        n = 0;
    content[n] = 0;
    // "PID\nPROGRAM\nHOST\n"
    long pid = std::strtol(content, nullptr, 10);
    const char* program = std::strchr(content, '\n');
    const char* host = program ? std::strchr(program + 1, '\n') : nullptr;
    std::string hostName;
    if (host) {
        host++;
        hostName.assign(host, std::strcspn(host, "\n"));
    }
    if (pid > 0 && pid <= INT_MAX && !hostName.empty() && hostName == HostName() && kill((pid_t)pid, 0) != 0 &&
        errno == ESRCH)
        return LOCK_STALE;
    *why = "held by another program";
    if (pid > 0 && !hostName.empty())
        *why += " (process " + std::to_string(pid) + " on " + hostName + ")";
    return LOCK_HELD;
}

// Takes the lock file at lockPath, trying LOCK_TRIES times; a stale one is
// removed. 1 when taken; 0 with the reason in *why.
int TakeLock(const std::string& lockPath, std::string* why)
{
    for (int attempt = 0; attempt < LOCK_TRIES; attempt++) {
        int fd = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      0644);
        if (fd >= 0) {
            std::string content = std::to_string((long)getpid()) + "\nquillo\n" + HostName() + "\n";
            ssize_t written = write(fd, content.data(), content.size());
            (void)written; // the lock is the file's being there; its content only helps to tell it stale
            close(fd);
            return 1;
        }
        if (errno != EEXIST) {
            *why = std::strerror(errno);
            return 0;
        }
        LockState state = LookAtLock(lockPath, why);
        if (state == LOCK_REFUSED)
            return 0;
        if (state == LOCK_STALE && unlink(lockPath.c_str()) != 0 && errno != ENOENT) {
            *why = std::string("left over, and it cannot be removed: ") + std::strerror(errno);
            return 0;
        }
        if (state == LOCK_HELD && attempt + 1 < LOCK_TRIES) {
            timespec pause{0, LOCK_PAUSE_NS};
            nanosleep(&pause, nullptr);
        }
    }
    if (why->empty())
        *why = "held by another program";
    return 0;
}

// Writes the whole of text into a new file beside `path` and renames it
// over path; the new file gets `mode` when keepMode is 1, else the user's
// usual mode for a new file. 0 with the reason in *why; nothing of the new
// file is left then.
int ReplaceFile(const std::string& path, const std::string& text, int keepMode, mode_t mode, std::string* why)
{
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%d.%ld", (long)getpid(), attempt, (long)time(nullptr));
        temporary = path + suffix;
        // 0666 less the umask, as for any new file of the user's.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            *why = std::strerror(errno);
            return 0;
        }
    }
    if (fd < 0) {
        *why = "no new file can be made beside it";
        return 0;
    }
    int error = 0; // the errno of the first step that failed
    if (keepMode && fchmod(fd, mode) != 0)
        error = errno;
    for (size_t done = 0; !error && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += (size_t)n;
    }
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error) {
        *why = std::strerror(error);
        unlink(temporary.c_str());
    }
    return !error;
}

// Where a write puts the file: the file a symbolic link at path names (the
// link is the user's own, in the user's own folder, and stays a link), else
// path itself.
std::string WriteTarget(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

} // namespace

int ReadSetting(const char* key, int fallback)
{
    if (!IsSettingKey(key))
        return fallback;
    std::string path = SettingsPath(), why;
    SettingsFile file;
    if (!ReadSettingsFile(path, &file, &why)) {
        SayOnce(path, why, DEFAULTS_USED);
        return fallback;
    }
    int value = fallback;
    FindSetting(file.text.data(), file.text.size(), key, &value);
    return value;
}

int WriteSetting(const char* key, int value)
{
    if (!IsSettingKey(key))
        return 0;
    std::string folder = SettingsFolder(), path = SettingsPath(), lockPath = path + ".lock", why;
    if (!MakeFolders(folder, &why)) {
        SayOnce(folder, why, NOT_SAVED);
        return 0;
    }
    if (!TakeLock(lockPath, &why)) {
        SayOnce(lockPath, why, NOT_SAVED);
        return 0;
    }
    SettingsFile file;
    int ok = ReadSettingsFile(path, &file, &why);
    if (!ok) {
        SayOnce(path, why, NOT_SAVED);
    } else {
        std::string next = WithSetting(file.text.data(), file.text.size(), key, value);
        std::string target = WriteTarget(path);
        ok = (file.exists && next == file.text) || ReplaceFile(target, next, file.exists, file.mode, &why);
        if (!ok)
            SayOnce(target, why, NOT_SAVED);
    }
    unlink(lockPath.c_str());
    return ok;
}
