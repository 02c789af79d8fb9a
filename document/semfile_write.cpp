// SPDX-License-Identifier: GPL-3.0-or-later
// The .sem writer: FormulaLines and a world's grid, or any bytes given
// (SaveBytesFile, for the checker's tables and worlds), to a file, byte for
// byte (layout in semfile.h). Shows nothing; the caller reports a failure,
// with LastSaveError's reason.
//
// What a save may write: a regular file that this user may open for
// writing, or a name not yet taken. A symbolic link is followed by the
// kernel, never resolved here: the path is opened with O_PATH, which follows
// links by the kernel's rules (fs.protected_symlinks: a link in a sticky
// folder open to all is followed only by its owner or the folder's), and
// the file it reached is opened for writing through /proc/self/fd, without
// a second walk along the path. Anything else (a device, a FIFO, a folder, a
// dangling link or a loop of links, a link the kernel will not follow, a
// file this user may not write) fails before anything changes.
//
// The target's folder is opened and held: for a link, the folder the kernel
// followed it into (as /proc/self/fd names it). Only when the name in that
// folder is the very file opened (same device and inode) may the target be
// replaced or have copies beside it; later steps reach the folder's entries
// through the open folder ("/proc/self/fd/N/NAME"), so that a name swapped
// on the way cannot send them elsewhere.
//
// How the bytes reach the disk. They first go to a new file in the target's
// folder: an unnamed one (O_TMPFILE) where the file system has them, else one
// under a hidden name ".NAME.XXXXXXXX~" (eight random letters and digits,
// created with O_EXCL). It is written, flushed and synced, and then either
//   - renamed over the target (named first, if it was unnamed), after which
//     the folder is synced. The new file was given the old one's owner, group
//     and mode before the first byte went in. A crash leaves the old file or
//     the new one under the name, and at most a hidden file beside it. Where
//     no existing name may be written (keepExisting), the new file gets the
//     target's name by linkat instead, which fails on a name taken meanwhile;
//     or
//   - when the target has other hard links, or its owner, group or mode
//     cannot be given to a new file (another user's file), written into the
//     target itself, which a rename would replace by a file of this user's
//     or cut off from its other names. The new file is then a safety copy:
//     it is named and its folder synced before the target is touched. Where
//     the target's folder takes no new file (EACCES, EPERM, EROFS: a folder
//     this user may not write) or could not be made sure of, the copy goes
//     to the user's state folder instead ($XDG_STATE_HOME/quillo, else
//     ~/.local/state/quillo, 0700), named "DEV-INO-NAME.XXXXXXXX~" after the
//     target's device and inode, which stay the target's while it is written
//     into. The target's old bytes are read; it is emptied, its new bytes go
//     in from the start, all but the last line and then the last line by a
//     write of its own; it is synced and the copy removed. A crash before the
//     target is touched leaves it whole; one while it is written leaves it
//     empty or a start of the new text that lacks at least its last line,
//     which the reader reports as damaged (Open then offers the copy, see
//     FindSaveCopies); one after leaves the new text in both. A failed write
//     puts the old bytes back and removes the copy.
// While a save runs it holds a lock on its new file. After a successful save
// the writer removes what earlier saves of the same document left: files of
// this document's copy names, beside it and in the state folder, that are
// regular, this user's, of one name, not the target, and not locked by a
// save still running.
#include "document/semfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/world.h"
#include "document/formula_lines.h"

static const char HEADER_LINE[] = "** Editing this file is not recommended. **\r\n";
static const char SEPARATOR_LINE[] = "**\r\n";
static const char LINE_END[] = "\r\n";

// A cell line, " %2d %2d" and CR LF; its length.
constexpr size_t CELL_LINE_SIZE = 32;
static int FormatCellLine(const Cell& cell, char* out)
{
    return snprintf(out, CELL_LINE_SIZE, " %2d %2d\r\n", (int)cell.kind, (int)cell.label);
}

std::string SemDocumentBytes(const std::vector<std::string>& lines, const Cell* cells)
{
    std::string bytes = HEADER_LINE;
    for (const std::string& line : lines)
        bytes += line + LINE_END;
    bytes += SEPARATOR_LINE;
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        char cellLine[CELL_LINE_SIZE];
        bytes.append(cellLine, (size_t)FormatCellLine(cells[c], cellLine));
    }
    return bytes;
}

/* ---- why a save failed ---- */

static int SaveError; // errno of the first step that failed in the save under way, or of the last save

// Records error (errno of the step that just failed) unless an earlier step
// already did; returns 0 for the caller to pass on.
static int Failed(int error)
{
    if (SaveError == 0)
        SaveError = error != 0 ? error : EIO;
    return 0;
}

int LastSaveError() { return SaveError; }

/* ---- the writer's file calls ---- */

static int CallOpen(const char* path, int flags, int mode) { return open(path, flags, mode); }
static FILE* CallOpenStream(int fd) { return fdopen(fd, "wb"); }
static size_t CallWrite(const void* bytes, size_t n, FILE* file) { return fwrite(bytes, 1, n, file); }
static int CallFlush(FILE* file) { return fflush(file); }
static int CallSync(int fd) { return fsync(fd); }
static int CallClose(FILE* file) { return fclose(file); }
static int CallRename(const char* from, const char* to) { return rename(from, to); }
// An O_TMPFILE file gets a name through its entry in /proc, which needs no
// privilege (linkat with AT_EMPTY_PATH would).
static int CallLink(int fd, const char* to)
{
    char proc[64];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, proc, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}
static int CallChown(int fd, uid_t owner, gid_t group) { return fchown(fd, owner, group); }
static int CallTruncate(int fd, off_t length) { return ftruncate(fd, length); }

const SemFileCalls DefaultSemFileCalls = {
    CallOpen, CallOpenStream, CallWrite, CallFlush, CallSync, CallClose, CallRename, CallLink, CallChown, CallTruncate,
};
static const SemFileCalls* Calls = &DefaultSemFileCalls; // the table in use

const SemFileCalls* SetSemFileCalls(const SemFileCalls* calls)
{
    const SemFileCalls* previous = Calls;
    Calls = calls != nullptr ? calls : &DefaultSemFileCalls;
    return previous;
}

/* ---- the document's bytes ---- */

static int WriteBytes(FILE* file, const char* bytes, size_t n)
{
    return n == 0 || Calls->write(bytes, n, file) == n;
}

// Header, sync, lines, separator, cells. 1 when the editor's line was stored
// and every write succeeded.
static int WriteDocument(FILE* file, const World& world)
{
    if (!WriteBytes(file, HEADER_LINE, sizeof HEADER_LINE - 1))
        return 0;
    if (!SyncFormulas(0)) {
        errno = ENOMEM; // the editor's line is not in FormulaLines: the file would lack it
        return 0;
    }
    int count = FormulaLines.count;
    if (count > MAX_FORMULA_LINES)
        count = MAX_FORMULA_LINES;
    for (int i = 0; i < count; i++) {
        const char* text = FormulaLines.lines[i];
        if (!WriteBytes(file, text, strlen(text)) || !WriteBytes(file, LINE_END, 2))
            return 0;
    }
    if (!WriteBytes(file, SEPARATOR_LINE, sizeof SEPARATOR_LINE - 1))
        return 0;
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        char cellLine[CELL_LINE_SIZE];
        int n = FormatCellLine(world[c], cellLine);
        if (!WriteBytes(file, cellLine, (size_t)n))
            return 0;
    }
    return 1;
}

// What a save writes: the document, or bytes given by the caller.
struct SaveContent {
    const char* bytes = nullptr; // null: the document
    const World* world = nullptr; // the document's world, when bytes is null
    size_t size = 0;
    int keepExisting = 0;        // a name that is taken is not written
    mode_t widestMode = 07777;   // the file's mode bits stay within these
};

static int WriteContent(FILE* file, const SaveContent& content)
{
    if (content.bytes == nullptr)
        return WriteDocument(file, *content.world);
    return WriteBytes(file, content.bytes, content.size);
}

/* ---- folders held open ---- */

// A folder the writer makes or replaces files in, held open so that a name
// swapped on the way to it cannot send a later step elsewhere. The writer's
// calls name its entries "/proc/self/fd/N/NAME", which the kernel resolves
// through the open folder itself (as openat would); without /proc, through
// the folder's path.
struct Place {
    int fd = -1;            // the folder, open (O_PATH where it may not be read)
    char* path = nullptr;   // how the writer's calls name it
    char* shown = nullptr;  // its path as found, for the names the finder of copies gives
    char prefix[48] = ".";  // what the names of copies begin with here: "." beside a document (see CopyName)
};

static int HaveProc() { return access("/proc/self/fd", X_OK) == 0; }

// Opens folder as a place. 0 with errno set when it cannot be opened.
static int OpenPlace(const char* folder, Place* p)
{
    p->fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (p->fd < 0 && errno == EACCES)
        p->fd = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC); // may be written, not listed
    if (p->fd < 0)
        return 0;
    char proc[32];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", p->fd);
    p->path = strdup(HaveProc() ? proc : folder);
    p->shown = strdup(folder);
    if (p->path == nullptr || p->shown == nullptr)
        return errno = ENOMEM, 0;
    return 1;
}

static void ClosePlace(Place* p)
{
    if (p->fd >= 0)
        close(p->fd);
    free(p->path);
    free(p->shown);
    *p = Place();
}

// folder/name, malloc'd. Null when memory runs out.
static char* JoinPath(const char* folder, const char* name)
{
    size_t size = strlen(folder) + 1 + strlen(name) + 1;
    char* path = (char*)malloc(size);
    if (path != nullptr)
        snprintf(path, size, "%s/%s", folder, name);
    return path;
}

// Splits path into a malloc'd folder ("." for a bare name) and last name.
// 0 when memory runs out.
static int SplitPath(const char* path, char** folder, char** name)
{
    const char* slash = strrchr(path, '/');
    if (slash == nullptr)
        *folder = strdup(".");
    else
        *folder = strndup(path, slash == path ? 1 : (size_t)(slash - path));
    *name = strdup(slash == nullptr ? path : slash + 1);
    return *folder != nullptr && *name != nullptr;
}

static int SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Best effort: makes the folder's names (a rename, a new name) durable.
static void SyncFolder(const Place& p)
{
    int fd = p.path != nullptr ? open(p.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

/* ---- the target ---- */

struct SaveTarget {
    Place folder;           // the target's folder, when found (see verified)
    char* name = nullptr;   // the target's name there (for a copy's name also when not verified)
    char* path = nullptr;   // folder and name, for the writer's calls
    int fd = -1;            // open for writing when the file exists
    struct stat status;     // of fd, when it is open
    int verified = 0;       // the name in folder is the file fd is open on, or a name not yet taken
};

static void ReleaseTarget(SaveTarget* t)
{
    if (t->fd >= 0)
        close(t->fd);
    ClosePlace(&t->folder);
    free(t->name);
    free(t->path);
}

// The error for a name that is there but is no regular file: EISDIR for a
// folder; for a FIFO, a socket or a device what open(2) gives a FIFO that
// nobody reads, "No such device or address".
static int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENXIO; }

// The path by which the kernel reached the file fd holds, malloc'd; null
// when it cannot say (no /proc, a file no longer in any folder).
static char* KernelPathOf(int fd)
{
    char proc[32], found[PATH_MAX + 1];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(proc, found, sizeof found);
    if (n <= 0 || n >= (ssize_t)sizeof found || found[0] != '/')
        return nullptr;
    found[n] = '\0';
    return strdup(found);
}

// Opens the folder of the file that pathFd holds and checks that the name
// there is that very file; only then may it be replaced, and copies lie
// beside it. For a path that is a link, the folder is the one the kernel
// followed the link into. Leaves t->verified 0 when this cannot be made sure.
static void FindTargetFolder(const char* path, int isLink, int pathFd, SaveTarget* t)
{
    char* kernelPath = isLink ? KernelPathOf(pathFd) : nullptr;
    const char* where = isLink ? kernelPath : path;
    char* folder = nullptr;
    if (where != nullptr && SplitPath(where, &folder, &t->name) && OpenPlace(folder, &t->folder)) {
        struct stat named;
        t->verified = fstatat(t->folder.fd, t->name, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
                      SameFile(named, t->status);
    }
    free(folder);
    free(kernelPath);
    if (!t->verified)
        ClosePlace(&t->folder);
    if (t->name == nullptr) { // a name for the copy in the state folder
        char* ignored = nullptr;
        if (!SplitPath(path, &ignored, &t->name))
            t->name = strdup("");
        free(ignored);
    }
}

// Opens the file that pathFd holds for writing, without a second walk along
// the path, and checks that it is a regular file. 0 when it must not be written.
static int OpenTargetFile(const char* path, int pathFd, SaveTarget* t)
{
    struct stat found;
    if (fstat(pathFd, &found) != 0)
        return Failed(errno);
    if (!S_ISREG(found.st_mode))
        return Failed(NotRegularError(found.st_mode)); // never opened: opening a device or a FIFO may itself do something
    char proc[32];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", pathFd);
    t->fd = Calls->open(HaveProc() ? proc : path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
    if (t->fd < 0 || fstat(t->fd, &t->status) != 0)
        return Failed(errno);
    if (!S_ISREG(t->status.st_mode))
        return Failed(NotRegularError(t->status.st_mode));
    if (!SameFile(t->status, found))
        return Failed(EAGAIN); // without /proc the path was walked again, and led elsewhere
    return 1;
}

// Finds what a save of path writes, and opens it for writing when it exists,
// so that a file this user may not write is refused before anything is made.
// The kernel follows a link, by its own rules: one that another user planted
// in a sticky folder open to all is refused (EACCES), as are a dangling link
// (ENOENT) and a loop (ELOOP). 0 when the save must not go ahead.
static int FindTarget(const char* path, const SaveContent& content, SaveTarget* t)
{
    struct stat entry;
    int exists = lstat(path, &entry) == 0;
    if (!exists && errno != ENOENT)
        return Failed(errno);
    if (exists && content.keepExisting)
        return Failed(EEXIST);
    if (!exists) {
        char* folder = nullptr;
        int opened = SplitPath(path, &folder, &t->name) && OpenPlace(folder, &t->folder);
        int error = errno;
        free(folder);
        if (!opened)
            return Failed(error);
        t->verified = 1;
    } else {
        int pathFd = open(path, O_PATH | O_CLOEXEC);
        if (pathFd < 0)
            return Failed(errno);
        int opened = OpenTargetFile(path, pathFd, t);
        if (opened)
            FindTargetFolder(path, S_ISLNK(entry.st_mode), pathFd, t);
        close(pathFd);
        if (!opened)
            return 0;
    }
    if (t->verified && (t->path = JoinPath(t->folder.path, t->name)) == nullptr)
        return Failed(ENOMEM);
    return 1;
}

/* ---- the new file ---- */

// Copies' names keep at most this much of the document's name, so that they
// stay within the file system's limit on a name's length.
static const size_t NAME_KEPT = 200;
static const int RANDOM_LETTERS = 8;
static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct NewFile {
    int fd = -1;                  // holds the file, and its lock, for the whole save
    const Place* place = nullptr; // where it is made: beside the target or in the state folder
    char* path = nullptr;         // its name there, once it has one
};

static void FillRandomLetters(char* out)
{
    unsigned char bytes[RANDOM_LETTERS];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != (ssize_t)sizeof bytes) {
        // No entropy yet: the clock, the process and a count still make a
        // name unlikely to be taken, and O_EXCL catches the rest.
        static uint64_t count = 0;
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        uint64_t x = (uint64_t)now.tv_nsec ^ ((uint64_t)now.tv_sec << 20) ^ ((uint64_t)getpid() << 40) ^ ++count;
        for (unsigned char& b : bytes) {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdULL;
            x ^= x >> 29;
            b = (unsigned char)x;
        }
    }
    for (int i = 0; i < RANDOM_LETTERS; i++)
        out[i] = LETTERS[bytes[i] % (sizeof LETTERS - 1)];
}

// A fresh name for a copy of the document named name: in place p,
// PREFIX NAME.XXXXXXXX~ (beside the target the prefix is ".", which hides
// it). Null when memory runs out.
static char* CopyName(const Place& p, const char* name)
{
    size_t kept = strnlen(name, NAME_KEPT);
    size_t size = strlen(p.path) + 1 + strlen(p.prefix) + kept + 1 + RANDOM_LETTERS + 2;
    char* path = (char*)malloc(size);
    if (path == nullptr)
        return nullptr;
    char letters[RANDOM_LETTERS + 1] = {0};
    FillRandomLetters(letters);
    snprintf(path, size, "%s/%s%.*s.%s~", p.path, p.prefix, (int)kept, name, letters);
    return path;
}

// 1 when entry is a name CopyName gives copies of the document named name
// in place p.
static int IsCopyNameOf(const Place& p, const char* name, const char* entry)
{
    size_t kept = strnlen(name, NAME_KEPT), prefix = strlen(p.prefix);
    if (strlen(entry) != prefix + kept + 1 + RANDOM_LETTERS + 1 || strncmp(entry, p.prefix, prefix) != 0 ||
        strncmp(entry + prefix, name, kept) != 0)
        return 0;
    const char* tail = entry + prefix + kept;
    if (tail[0] != '.' || tail[1 + RANDOM_LETTERS] != '~')
        return 0;
    for (int i = 1; i <= RANDOM_LETTERS; i++)
        if (tail[i] == 0 || strchr(LETTERS, tail[i]) == nullptr)
            return 0;
    return 1;
}

// Random names almost never meet; this many taken in a row means the folder
// is not one a name can be made in, whatever errno says.
static const int NAME_ATTEMPTS = 1000;

// Makes a new, empty file in place p, locked: unnamed where the file system
// allows it, else under a copy's name. 0 on failure, with errno set.
static int CreateNewFile(const Place& p, const char* name, int mode, NewFile* f)
{
    f->place = &p;
    if (HaveProc()) {
        f->fd = Calls->open(p.path, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (f->fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return 0; // a failure of the folder or the disk, not of O_TMPFILE
    }
    for (int attempt = 0; f->fd < 0 && attempt < NAME_ATTEMPTS; attempt++) {
        f->path = CopyName(p, name);
        if (f->path == nullptr)
            return errno = ENOMEM, 0;
        f->fd = Calls->open(f->path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (f->fd < 0) {
            int error = errno;
            free(f->path);
            f->path = nullptr;
            if (error != EEXIST)
                return errno = error, 0;
        }
    }
    if (f->fd < 0)
        return errno = EEXIST, 0;
    flock(f->fd, LOCK_EX | LOCK_NB); // a fresh file: nobody else holds it
    return 1;
}

// Gives the unnamed new file a copy's name. 1 when it has one.
static int NameNewFile(const char* name, NewFile* f)
{
    for (int attempt = 0; f->path == nullptr && attempt < NAME_ATTEMPTS; attempt++) {
        char* path = CopyName(*f->place, name);
        if (path == nullptr)
            return Failed(ENOMEM);
        if (Calls->link(f->fd, path) == 0)
            f->path = path;
        else {
            int error = errno;
            free(path);
            if (error != EEXIST)
                return Failed(error);
        }
    }
    return f->path != nullptr || Failed(EEXIST);
}

// The old file's owner, group and mode on the new file, owner first (a
// change of owner clears the set-user-ID bits). 0 when they cannot be given.
static int KeepOwnerAndMode(const SaveTarget& t, const SaveContent& content, int fd)
{
    struct stat now;
    if (fstat(fd, &now) != 0)
        return 0;
    if ((now.st_uid != t.status.st_uid || now.st_gid != t.status.st_gid) &&
        Calls->chown(fd, t.status.st_uid, t.status.st_gid) != 0)
        return 0;
    return fchmod(fd, t.status.st_mode & 07777 & content.widestMode) == 0;
}

// A write stream of its own on a copy of fd, so that closing the stream
// leaves fd open. Null when either step fails.
static FILE* StreamOn(int fd)
{
    int copy = dup(fd);
    if (copy < 0)
        return nullptr;
    FILE* file = Calls->openStream(copy);
    if (file == nullptr)
        close(copy);
    return file;
}

// Writes the content into the new file through a stream of its own, and
// flushes and syncs it. 1 when all of it is on disk.
static int WriteNewFile(const NewFile& f, const SaveContent& content)
{
    FILE* file = StreamOn(f.fd);
    if (file == nullptr)
        return Failed(errno);
    int written = WriteContent(file, content) && Calls->flush(file) == 0 && Calls->sync(fileno(file)) == 0;
    int error = errno;
    int closed = Calls->close(file) == 0;
    if (!written)
        return Failed(error);
    return closed || Failed(errno);
}

/* ---- the state folder ---- */

// The user's own folder for what the program keeps between runs:
// $XDG_STATE_HOME/quillo, else ~/.local/state/quillo. Malloc'd; null when
// there is no home to put it in.
static char* StateFolderPath()
{
    const char* base = getenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    if (base != nullptr && base[0] == '/')
        return JoinPath(base, "quillo");
    if (home == nullptr || home[0] != '/') {
        struct passwd* user = getpwuid(geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        return nullptr;
    char* state = JoinPath(home, ".local/state");
    char* folder = state != nullptr ? JoinPath(state, "quillo") : nullptr;
    free(state);
    return folder;
}

// Opens the state folder as a place, first making it and the folders on the
// way that are missing (mode 0700) when make is set. Only a folder of this
// user's that no one else may write or read is used; one that others may
// enter is closed to them. 0 with errno set when there is none.
static int OpenStatePlace(int make, Place* p)
{
    char* folder = StateFolderPath();
    if (folder == nullptr)
        return errno = ENOENT, 0;
    for (char* slash = strchr(folder + 1, '/'); make; slash = strchr(slash + 1, '/')) {
        if (slash != nullptr)
            *slash = '\0';
        mkdir(folder, 0700); // EEXIST for those already there
        if (slash == nullptr)
            break;
        *slash = '/';
    }
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    int usable = fd >= 0 && fstat(fd, &status) == 0 && status.st_uid == geteuid() &&
                 ((status.st_mode & 077) == 0 || fchmod(fd, status.st_mode & 0700) == 0);
    int error = fd < 0 ? errno : EACCES;
    if (fd >= 0)
        close(fd);
    // Opened again by its path: the place's own open, now that it is known to be sound.
    int opened = usable && OpenPlace(folder, p);
    if (!opened && usable)
        error = errno;
    free(folder);
    if (opened && (fstat(p->fd, &status) != 0 || status.st_uid != geteuid() || (status.st_mode & 077) != 0)) {
        ClosePlace(p); // swapped between the two opens
        opened = 0;
    }
    return opened || (errno = error, 0);
}

// Copies in the state folder are named after the document written into: its
// device and inode, which stay the document's while it is written into, then
// its name. The finder of copies and the removal of leftovers look for these.
static void SetStatePrefix(const struct stat& document, Place* state)
{
    snprintf(state->prefix, sizeof state->prefix, "%llx-%llx-", (unsigned long long)document.st_dev,
             (unsigned long long)document.st_ino);
}

/* ---- writing into the target itself ---- */

// Old files bigger than this are not kept in memory to be put back.
static const off_t LARGEST_KEPT = 16 << 20;

// The target's bytes as they are now, to put back should the write into it
// fail. Null when they cannot be read.
static char* ReadOldBytes(const SaveTarget& t, size_t* size)
{
    *size = 0;
    if (t.status.st_size > LARGEST_KEPT)
        return nullptr;
    char proc[32];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", t.fd);
    // The file itself through /proc (O_NOFOLLOW would refuse that link),
    // else its name, which must still lead to it.
    int proced = HaveProc();
    const char* path = proced ? proc : t.path;
    int fd = path != nullptr ? open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (proced ? 0 : O_NOFOLLOW)) : -1;
    if (fd < 0)
        return nullptr;
    struct stat status;
    char* bytes = nullptr;
    if (fstat(fd, &status) == 0 && SameFile(status, t.status))
        bytes = (char*)malloc((size_t)status.st_size + 1);
    size_t have = 0;
    while (bytes != nullptr && have < (size_t)status.st_size) {
        ssize_t n = pread(fd, bytes + have, (size_t)status.st_size - have, (off_t)have);
        if (n <= 0) {
            free(bytes);
            bytes = nullptr;
        } else
            have += (size_t)n;
    }
    close(fd);
    *size = have;
    return bytes;
}

// Writes the old bytes back after a failed write into the target. 1 when the
// target is as it was.
static int PutBackOldBytes(int fd, const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(fd, bytes + done, size - done, (off_t)done);
        if (n <= 0)
            return 0;
        done += (size_t)n;
    }
    return ftruncate(fd, (off_t)size) == 0 && fsync(fd) == 0;
}

// Where the new file's last line begins (its length less that line's, for
// a file of one line 0).
static off_t LastLineStart(int fd, off_t size)
{
    char tail[512];
    off_t from = size > (off_t)sizeof tail ? size - (off_t)sizeof tail : 0;
    if (pread(fd, tail, (size_t)(size - from), from) != (ssize_t)(size - from))
        return size;
    off_t at = size - from - 1;
    if (at >= 0 && tail[at] == '\n')
        at--; // the last line's own end
    while (at >= 0 && tail[at] != '\n')
        at--;
    return at >= 0 ? from + at + 1 : from;
}

// Copies the new file's bytes from..to into the stream. 1 on success.
static int CopyBytes(const NewFile& f, off_t from, off_t to, FILE* file)
{
    char block[4096];
    for (off_t at = from; at < to;) {
        size_t want = to - at < (off_t)sizeof block ? (size_t)(to - at) : sizeof block;
        ssize_t n = pread(f.fd, block, want, at);
        if (n <= 0 || !WriteBytes(file, block, (size_t)n))
            return 0;
        at += n;
    }
    return 1;
}

// Empties the target, copies the new file's bytes into it and syncs it. At
// every moment the target holds the old text, nothing, or a start of the new
// text that lacks at least its last line, which the reader reports as
// damaged: never new bytes followed by old ones, and never a cut inside the
// last line (a cell line " 9 15" cut to " 9 1" would read as sound), for the
// last line goes in by one write of its own. 1 on success.
static int CopyIntoTarget(const SaveTarget& t, const NewFile& f)
{
    struct stat status;
    if (fstat(f.fd, &status) != 0)
        return Failed(errno);
    FILE* file = StreamOn(t.fd);
    if (file == nullptr)
        return Failed(errno);
    off_t last = LastLineStart(f.fd, status.st_size);
    int copied = Calls->truncate(t.fd, 0) == 0 && CopyBytes(f, 0, last, file) && Calls->flush(file) == 0 &&
                 CopyBytes(f, last, status.st_size, file) && Calls->flush(file) == 0 && Calls->sync(t.fd) == 0;
    int error = errno;
    int closed = Calls->close(file) == 0;
    if (!copied)
        return Failed(error);
    return closed || Failed(errno);
}

// The save into the target, once the new file, its safety copy, is whole on
// disk: the copy gets its name and its folder is synced before the target
// is touched.
static int WriteIntoTarget(const SaveTarget& t, NewFile* f)
{
    if (!NameNewFile(t.name, f))
        return 0;
    SyncFolder(*f->place); // the safety copy's name survives a crash
    size_t oldSize = 0;
    char* oldBytes = ReadOldBytes(t, &oldSize);
    int saved = CopyIntoTarget(t, *f);
    if (!saved && (oldBytes == nullptr || !PutBackOldBytes(t.fd, oldBytes, oldSize))) {
        // The target may now be part new: the copy stays, as the only whole
        // text; the next successful save removes it.
        free(f->path);
        f->path = nullptr;
    }
    free(oldBytes);
    return saved;
}

/* ---- what earlier saves left ---- */

// 1 when entry in place p is what an earlier save of the document left: a
// copy's name, a regular file of this user's with no other name, not the
// document itself, not locked by a save still running. The file is opened
// without following a link; its status goes to *status.
static int IsLeftover(const Place& p, const char* name, const struct stat* document, const char* entry,
                      struct stat* status)
{
    if (!IsCopyNameOf(p, name, entry))
        return 0;
    int fd = openat(p.fd, entry, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat again;
    int leftover = fstat(fd, status) == 0 && S_ISREG(status->st_mode) && status->st_uid == geteuid() &&
                   status->st_nlink == 1 && !(document != nullptr && SameFile(*status, *document)) &&
                   (flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
                   fstatat(p.fd, entry, &again, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(again, *status);
    close(fd);
    return leftover;
}

// Calls found(entry, status, context) for each leftover of the document
// named name in place p.
static void ForEachLeftover(const Place& p, const char* name, const struct stat* document,
                            void (*found)(const Place& p, const char* entry, const struct stat& status, void* context),
                            void* context)
{
    int listFd = p.fd >= 0 ? openat(p.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (folder == nullptr) {
        if (listFd >= 0)
            close(listFd);
        return;
    }
    for (struct dirent* entry; (entry = readdir(folder)) != nullptr;) {
        struct stat status;
        if (IsLeftover(p, name, document, entry->d_name, &status))
            found(p, entry->d_name, status, context);
    }
    closedir(folder);
}

static void RemoveEntry(const Place& p, const char* entry, const struct stat&, void*) { unlinkat(p.fd, entry, 0); }

// Removes what earlier, interrupted saves of this document left: beside it,
// and in the state folder those named after the document as the save found it.
static void RemoveLeftovers(const SaveTarget& t, int existed)
{
    if (t.verified) {
        struct stat now;
        int haveTarget = fstatat(t.folder.fd, t.name, &now, 0) == 0;
        const Place& beside = t.folder;
        ForEachLeftover(beside, t.name, haveTarget ? &now : nullptr, RemoveEntry, nullptr);
    }
    Place state;
    if (existed && OpenStatePlace(0, &state)) {
        SetStatePrefix(t.status, &state);
        ForEachLeftover(state, t.name, nullptr, RemoveEntry, nullptr);
        ClosePlace(&state);
    }
}

/* ---- the save ---- */

// Names the new file as the target, once it is whole on disk: a rename over
// it, or, where no name that is taken may be written, a second name made
// with linkat, which fails on a name that is there by now, and the hidden one
// removed. 1 when the target's name leads to the new file.
static int PutNewFileInPlace(const SaveTarget& t, const SaveContent& content, NewFile* f)
{
    if (!content.keepExisting) {
        if (!NameNewFile(t.name, f))
            return 0;
        return Calls->rename(f->path, t.path) == 0 || Failed(errno);
    }
    int linked = f->path == nullptr || HaveProc() ? Calls->link(f->fd, t.path)
                                                  : linkat(AT_FDCWD, f->path, AT_FDCWD, t.path, 0);
    return linked == 0 || Failed(errno);
}

// A target whose mode has bits outside the widest mode is narrowed before it
// is written into. 0 when it cannot be (another user's file).
static int NarrowTargetMode(const SaveTarget& t, const SaveContent& content)
{
    mode_t mode = t.status.st_mode & 07777;
    if ((mode & ~content.widestMode) == 0)
        return 1;
    return fchmod(t.fd, mode & content.widestMode) == 0 || Failed(errno);
}

// The errors with which a folder refuses a new file that another folder
// may take: no write permission, or a folder that cannot be written at all.
static int FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Makes the new file: beside the target, or, for a target written into
// whose folder takes no new file or could not be made sure of, as the
// safety copy in the state folder. *inPlace is set when the target is to be
// written into. 0 on failure.
static int MakeNewFile(SaveTarget& t, const SaveContent& content, Place* state, NewFile* f, int* inPlace)
{
    // Private until it has the target's mode; a new file gets what the umask
    // and the widest mode allow.
    int mode = (t.fd >= 0 ? 0600 : 0666) & (int)content.widestMode;
    if (t.verified) {
        if (CreateNewFile(t.folder, t.name, mode, f)) {
            *inPlace = t.fd >= 0 && (t.status.st_nlink > 1 || !KeepOwnerAndMode(t, content, f->fd));
            return 1;
        }
        if (t.fd < 0 || !FolderRefuses(errno))
            return Failed(errno);
        *f = NewFile();
    }
    *inPlace = 1;
    if (!OpenStatePlace(1, state))
        return Failed(errno);
    SetStatePrefix(t.status, state);
    return CreateNewFile(*state, t.name, 0600, f) || Failed(errno);
}

// The save of either content to path.
static int SaveFile(const char* path, const SaveContent& content)
{
    SaveError = 0;
    SaveTarget target;
    Place state;
    NewFile file;
    int saved = 0;
    int inPlace = 0;
    if (FindTarget(path, content, &target) && MakeNewFile(target, content, &state, &file, &inPlace)) {
        int replaced = 0; // the target's name leads to the new file now
        if (WriteNewFile(file, content)) {
            if (inPlace)
                saved = NarrowTargetMode(target, content) && WriteIntoTarget(target, &file);
            else
                saved = replaced = PutNewFileInPlace(target, content, &file);
        }
        if (replaced && !content.keepExisting) {
            free(file.path); // the name is the target's now
            file.path = nullptr;
        }
        if (file.path != nullptr)
            unlinkat(file.place->fd, strrchr(file.path, '/') + 1, 0);
        if (saved || file.path != nullptr)
            SyncFolder(*file.place);
        if (saved && file.place != &target.folder && target.verified)
            SyncFolder(target.folder);
    }
    if (file.fd >= 0)
        close(file.fd);
    free(file.path);
    if (saved)
        RemoveLeftovers(target, target.fd >= 0);
    ClosePlace(&state);
    ReleaseTarget(&target);
    if (!saved)
        Failed(EIO); // a step that failed without saying why
    else
        SaveError = 0;
    return saved;
}

int SaveSemFile(const World& world, const char* path)
{
    SetUpFormulaLines();
    SaveContent content;
    content.world = &world;
    return SaveFile(path, content);
}

int SaveBytesFile(const char* path, const char* bytes, size_t size, const SaveOptions& options)
{
    SaveContent content;
    content.bytes = bytes != nullptr ? bytes : "";
    content.size = bytes != nullptr ? size : 0;
    content.keepExisting = options.keepExisting;
    content.widestMode = options.widestMode & 07777;
    return SaveFile(path, content);
}

/* ---- copies that interrupted saves left ---- */

// The copies found so far, newest first.
struct CopyList {
    char** paths;            // the caller's array, max entries
    struct timespec* times;  // each one's last change, for the order
    int count;
    int max;
};

static int Newer(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

static void AddCopy(const Place& p, const char* entry, const struct stat& status, void* context)
{
    CopyList* list = (CopyList*)context;
    int at = list->count;
    while (at > 0 && Newer(status.st_mtim, list->times[at - 1]))
        at--;
    if (at >= list->max)
        return; // older than all that are kept
    char* path = JoinPath(p.shown, entry);
    if (path == nullptr)
        return;
    if (list->count == list->max)
        free(list->paths[--list->count]); // the oldest goes
    memmove(list->paths + at + 1, list->paths + at, sizeof *list->paths * (size_t)(list->count - at));
    memmove(list->times + at + 1, list->times + at, sizeof *list->times * (size_t)(list->count - at));
    list->paths[at] = path;
    list->times[at] = status.st_mtim;
    list->count++;
}

int FindSaveCopies(const char* path, char** copies, int max)
{
    struct stat entry;
    if (max <= 0 || lstat(path, &entry) != 0)
        return 0;
    int pathFd = open(path, O_PATH | O_CLOEXEC);
    if (pathFd < 0)
        return 0;
    SaveTarget t;
    int regular = fstat(pathFd, &t.status) == 0 && S_ISREG(t.status.st_mode);
    if (regular)
        FindTargetFolder(path, S_ISLNK(entry.st_mode), pathFd, &t);
    close(pathFd);
    struct timespec* times = (struct timespec*)calloc((size_t)max, sizeof *times);
    CopyList list = {copies, times, 0, max};
    if (regular && times != nullptr) {
        if (t.verified)
            ForEachLeftover(t.folder, t.name, &t.status, AddCopy, &list);
        Place state;
        if (OpenStatePlace(0, &state)) {
            SetStatePrefix(t.status, &state);
            ForEachLeftover(state, t.name, nullptr, AddCopy, &list);
            ClosePlace(&state);
        }
    }
    free(times);
    ReleaseTarget(&t);
    return list.count;
}
