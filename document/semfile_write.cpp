// The .sem writer: FormulaLines and the RurAvezo grid to a file, byte for
// byte (layout in semfile.h). Shows nothing; the caller reports a failure.
//
// What a save may write: a regular file, or the regular file a symbolic link
// leads to, that this user may open for writing, or a name not yet taken.
// Anything else (a device, a FIFO, a folder, a dangling link or a loop of
// links, a file this user may not write) fails before anything changes.
//
// How the bytes reach the disk. They first go to a new file in the target's
// folder: an unnamed one (O_TMPFILE) where the file system has them, else one
// under a hidden name ".NAME.XXXXXXXX~" (eight random letters and digits,
// created with O_EXCL). It is written, flushed and synced, and then either
//   - renamed over the target (named first, if it was unnamed), after which
//     the folder is synced. The new file was given the old one's owner, group
//     and mode before the first byte went in. A crash leaves the old file or
//     the new one under the name, and at most a hidden file beside it; or
//   - when the target has other hard links, or its owner, group or mode
//     cannot be given to a new file (another user's file), written into the
//     target itself, which a rename would replace by a file of this user's
//     or cut off from its other names. The new file is then a safety copy:
//     it is named and the folder synced before the target is touched. The
//     target's old bytes are read first; its new bytes are written from the
//     start, it is cut to their length and synced, and the copy is removed.
//     A crash before the target is touched leaves it whole; one while it is
//     written leaves it part new, part old, with the whole new text in the
//     hidden copy beside it; one after leaves the new text in both. A failed
//     write puts the old bytes back and removes the copy.
// While a save runs it holds a lock on its new file. After a successful save
// the writer removes what earlier saves of the same document left: hidden
// files of this document's pattern that are regular, this user's, of one
// name, not the target, and not locked by a save still running.
#include "document/semfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/world.h"
#include "document/formula_lines.h"

static const char HEADER_LINE[] = "** Editing this file is not recommended. **\r\n";
static const char SEPARATOR_LINE[] = "**\r\n";
static const char LINE_END[] = "\r\n";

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
static int WriteDocument(FILE* file)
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
        char cellLine[32];
        int n = snprintf(cellLine, sizeof cellLine, " %2d %2d\r\n", (int)RurAvezo[c].kind, (int)RurAvezo[c].label);
        if (!WriteBytes(file, cellLine, (size_t)n))
            return 0;
    }
    return 1;
}

// What a save writes: the document, or bytes given by the caller.
struct SaveContent {
    const char* bytes = nullptr; // null: the document
    size_t size = 0;
    int keepExisting = 0;        // a name that is taken is not written
    mode_t widestMode = 07777;   // the file's mode bits stay within these
};

static int WriteContent(FILE* file, const SaveContent& content)
{
    if (content.bytes == nullptr)
        return WriteDocument(file);
    return WriteBytes(file, content.bytes, content.size);
}

/* ---- the target ---- */

struct SaveTarget {
    char* path = nullptr;   // the file the save writes: path, or a link's end
    char* folder = nullptr; // its folder ("." for a bare name)
    const char* name = "";  // its last component, inside path
    int fd = -1;            // open for writing when the file exists
    struct stat status;     // of fd, when it is open
};

static void ReleaseTarget(SaveTarget* t)
{
    if (t->fd >= 0)
        close(t->fd);
    free(t->path);
    free(t->folder);
}

// Splits t->path into folder and name. 0 when memory runs out.
static int SplitTargetPath(SaveTarget* t)
{
    const char* slash = strrchr(t->path, '/');
    if (slash == nullptr) {
        t->folder = strdup(".");
        t->name = t->path;
    } else {
        size_t length = slash == t->path ? 1 : (size_t)(slash - t->path);
        t->folder = strndup(t->path, length);
        t->name = slash + 1;
    }
    return t->folder != nullptr;
}

// The error for a name that is there but is no regular file: EISDIR for a
// folder; for a FIFO, a socket or a device what open(2) gives a FIFO that
// nobody reads, "No such device or address".
static int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENXIO; }

// Finds what a save of path writes, and opens it for writing when it exists,
// so that a file this user may not write is refused before anything is made.
// 0 when the save must not go ahead.
static int FindTarget(const char* path, const SaveContent& content, SaveTarget* t)
{
    struct stat entry;
    int exists = lstat(path, &entry) == 0;
    if (!exists && errno != ENOENT)
        return Failed(errno);
    if (exists && content.keepExisting)
        return Failed(EEXIST);
    if (exists && S_ISLNK(entry.st_mode)) {
        t->path = realpath(path, nullptr); // null for a dangling link or a loop
        if (t->path == nullptr || stat(t->path, &entry) != 0)
            return Failed(errno);
    } else
        t->path = strdup(path);
    if (t->path == nullptr || !SplitTargetPath(t))
        return Failed(ENOMEM);
    if (!exists)
        return 1;
    if (!S_ISREG(entry.st_mode))
        return Failed(NotRegularError(entry.st_mode)); // never opened: opening a device or a FIFO may itself do something
    t->fd = Calls->open(t->path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (t->fd < 0 || fstat(t->fd, &t->status) != 0)
        return Failed(errno);
    if (!S_ISREG(t->status.st_mode))
        return Failed(NotRegularError(t->status.st_mode)); // swapped for something else meanwhile
    return 1;
}

/* ---- the new file ---- */

// Hidden names keep at most this much of the document's name, so that they
// stay within the file system's limit on a name's length.
static const size_t NAME_KEPT = 200;
static const int RANDOM_LETTERS = 8;
static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct NewFile {
    int fd = -1;          // holds the file, and its lock, for the whole save
    char* path = nullptr; // its hidden name, once it has one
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

// A fresh hidden name beside the target: folder/.NAME.XXXXXXXX~. Null when
// memory runs out.
static char* HiddenNameBeside(const SaveTarget& t)
{
    size_t kept = strnlen(t.name, NAME_KEPT);
    size_t size = strlen(t.folder) + 1 + 1 + kept + 1 + RANDOM_LETTERS + 2;
    char* path = (char*)malloc(size);
    if (path == nullptr)
        return nullptr;
    char letters[RANDOM_LETTERS + 1] = {0};
    FillRandomLetters(letters);
    snprintf(path, size, "%s/.%.*s.%s~", t.folder, (int)kept, t.name, letters);
    return path;
}

// 1 when name is one the writer gives new files beside the target.
static int IsHiddenNameOf(const SaveTarget& t, const char* name)
{
    size_t kept = strnlen(t.name, NAME_KEPT);
    if (strlen(name) != 1 + kept + 1 + RANDOM_LETTERS + 1 || name[0] != '.' || strncmp(name + 1, t.name, kept) != 0)
        return 0;
    const char* tail = name + 1 + kept;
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

// Makes a new, empty file beside the target, locked: unnamed where the file
// system allows it, else under a hidden name. 0 on failure.
static int CreateNewFile(const SaveTarget& t, const SaveContent& content, NewFile* f)
{
    // Private until it has the target's mode; a new file gets what the umask
    // and the widest mode allow.
    int mode = (t.fd >= 0 ? 0600 : 0666) & (int)content.widestMode;
    if (access("/proc/self/fd", X_OK) == 0) {
        f->fd = Calls->open(t.folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (f->fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Failed(errno); // a failure of the folder or the disk, not of O_TMPFILE
    }
    for (int attempt = 0; f->fd < 0 && attempt < NAME_ATTEMPTS; attempt++) {
        f->path = HiddenNameBeside(t);
        if (f->path == nullptr)
            return 0;
        f->fd = Calls->open(f->path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (f->fd < 0) {
            int error = errno;
            free(f->path);
            f->path = nullptr;
            if (error != EEXIST)
                return Failed(error);
        }
    }
    if (f->fd < 0)
        return Failed(EEXIST);
    flock(f->fd, LOCK_EX | LOCK_NB); // a fresh file: nobody else holds it
    return 1;
}

// Gives the unnamed new file a hidden name. 1 when it has one.
static int NameNewFile(const SaveTarget& t, NewFile* f)
{
    for (int attempt = 0; f->path == nullptr && attempt < NAME_ATTEMPTS; attempt++) {
        char* path = HiddenNameBeside(t);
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

// Writes the document into the new file through a stream of its own, and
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

// Best effort: makes the folder's names (a rename, a new name) durable.
static void SyncFolder(const char* folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

/* ---- writing into the target itself ---- */

// Old files bigger than this are not kept in memory to be put back.
static const off_t LARGEST_KEPT = 16 << 20;

// The target's bytes as they are now, to put back should the write into it
// fail. Null when they cannot be read.
static char* ReadOldBytes(const SaveTarget& t, size_t* size)
{
    if (t.status.st_size > LARGEST_KEPT)
        return nullptr;
    int fd = open(t.path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    char* bytes = nullptr;
    if (fstat(fd, &status) == 0 && status.st_dev == t.status.st_dev && status.st_ino == t.status.st_ino)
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

// Copies the new file's bytes over the target's from its start, cuts the
// target to their length and syncs it. 1 on success.
static int CopyIntoTarget(const SaveTarget& t, const NewFile& f)
{
    struct stat status;
    if (fstat(f.fd, &status) != 0)
        return Failed(errno);
    FILE* file = StreamOn(t.fd);
    if (file == nullptr)
        return Failed(errno);
    int copied = 1;
    char block[4096];
    for (off_t at = 0; copied && at < status.st_size;) {
        ssize_t n = pread(f.fd, block, sizeof block, at);
        copied = n > 0 && WriteBytes(file, block, (size_t)n);
        at += n;
    }
    copied = copied && Calls->flush(file) == 0 && Calls->truncate(t.fd, status.st_size) == 0 &&
             Calls->sync(t.fd) == 0;
    int error = errno;
    int closed = Calls->close(file) == 0;
    if (!copied)
        return Failed(error);
    return closed || Failed(errno);
}

// The in-place save, once the new file is whole on disk.
static int WriteIntoTarget(const SaveTarget& t, NewFile* f)
{
    if (!NameNewFile(t, f))
        return 0;
    SyncFolder(t.folder); // the safety copy's name survives a crash
    size_t oldSize = 0;
    char* oldBytes = ReadOldBytes(t, &oldSize);
    int saved = CopyIntoTarget(t, *f);
    if (!saved && (oldBytes == nullptr || !PutBackOldBytes(t.fd, oldBytes, oldSize))) {
        // The target may now be part new: the copy beside it stays, as the
        // only whole text; the next successful save removes it.
        free(f->path);
        f->path = nullptr;
    }
    free(oldBytes);
    return saved;
}

/* ---- what earlier saves left ---- */

// Removes folder entries that an earlier, interrupted save of this document
// left. Opens each without following links; a save still running holds a
// lock on its file, so the shared lock is refused for it.
static void RemoveLeftovers(const SaveTarget& t)
{
    int folderFd = open(t.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR* folder = fdopendir(folderFd);
    if (folder == nullptr) {
        close(folderFd);
        return;
    }
    struct stat target;
    int haveTarget = stat(t.path, &target) == 0;
    for (struct dirent* entry; (entry = readdir(folder)) != nullptr;) {
        if (!IsHiddenNameOf(t, entry->d_name))
            continue;
        int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat found, again;
        if (fstat(fd, &found) == 0 && S_ISREG(found.st_mode) && found.st_uid == geteuid() && found.st_nlink == 1 &&
            !(haveTarget && found.st_dev == target.st_dev && found.st_ino == target.st_ino) &&
            (flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
            fstatat(folderFd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_dev == found.st_dev &&
            again.st_ino == found.st_ino)
            unlinkat(folderFd, entry->d_name, 0);
        close(fd);
    }
    closedir(folder);
}

/* ---- the save ---- */

// Names the new file as the target, once it is whole on disk: a rename over
// it, or, where no name that is taken may be written, a second name made
// with linkat, which fails on a name that is there by now, and the hidden one
// removed. 1 when the target's name leads to the new file.
static int PutNewFileInPlace(const SaveTarget& t, const SaveContent& content, NewFile* f)
{
    if (!content.keepExisting) {
        if (!NameNewFile(t, f))
            return 0;
        return Calls->rename(f->path, t.path) == 0 || Failed(errno);
    }
    int linked = f->path == nullptr || access("/proc/self/fd", X_OK) == 0
                     ? Calls->link(f->fd, t.path)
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

// The save of either content to path.
static int SaveFile(const char* path, const SaveContent& content)
{
    SaveError = 0;
    SaveTarget target;
    NewFile file;
    int saved = 0;
    if (FindTarget(path, content, &target) && CreateNewFile(target, content, &file)) {
        int inPlace =
            target.fd >= 0 && (target.status.st_nlink > 1 || !KeepOwnerAndMode(target, content, file.fd));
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
            unlink(file.path);
        if (saved || file.path != nullptr)
            SyncFolder(target.folder);
    }
    if (file.fd >= 0)
        close(file.fd);
    free(file.path);
    if (saved)
        RemoveLeftovers(target);
    ReleaseTarget(&target);
    if (!saved)
        Failed(EIO); // a step that failed without saying why
    else
        SaveError = 0;
    return saved;
}

int SaveSemFile(const char* path)
{
    SetUpFormulaLines();
    return SaveFile(path, SaveContent());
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
