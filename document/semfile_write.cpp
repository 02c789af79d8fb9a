// The .sem writer: FormulaLines and the RurAvezo grid to a file, byte for
// byte (layout in semfile.h). Shows nothing; the caller reports a failure.
//
// The writer never touches the old file until the new one is whole on disk:
// it writes a new file beside it, flushes and syncs it, and renames it over
// the target.
#include "document/semfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/world.h"
#include "document/formula_lines.h"

static const char HEADER_LINE[] = "** Editing this file is not recommended. **\r\n";
static const char SEPARATOR_LINE[] = "**\r\n";
static const char LINE_END[] = "\r\n";

/* ---- the writer's file calls ---- */

static int CallOpen(const char* path, int flags, int mode) { return open(path, flags, mode); }
static FILE* CallOpenStream(int fd) { return fdopen(fd, "wb"); }
static size_t CallWrite(const void* bytes, size_t n, FILE* file) { return fwrite(bytes, 1, n, file); }
static int CallFlush(FILE* file) { return fflush(file); }
static int CallSync(int fd) { return fsync(fd); }
static int CallClose(FILE* file) { return fclose(file); }
static int CallRename(const char* from, const char* to) { return rename(from, to); }

const SemFileCalls DefaultSemFileCalls = {
    CallOpen, CallOpenStream, CallWrite, CallFlush, CallSync, CallClose, CallRename,
};
static const SemFileCalls* Calls = &DefaultSemFileCalls; // the table in use

const SemFileCalls* SetSemFileCalls(const SemFileCalls* calls)
{
    const SemFileCalls* previous = Calls;
    Calls = calls != nullptr ? calls : &DefaultSemFileCalls;
    return previous;
}

/* ---- the writer ---- */

// The file that a save replaces: path itself, or, when path is a symbolic
// link, the file it leads to, so that the link survives the rename. Returns
// a heap copy, or null when memory runs out.
static char* SaveTargetOf(const char* path)
{
    struct stat status;
    if (lstat(path, &status) == 0 && S_ISLNK(status.st_mode)) {
        char* resolved = realpath(path, nullptr);
        if (resolved != nullptr)
            return resolved;
    }
    return strdup(path);
}

// Creates a new file beside target, named target + "~N" for the first N that
// is free, with the old file's permissions if there is one. Writes its name
// into temp (strlen(target) + 8 bytes). Returns the descriptor, or -1.
static int CreateFileBeside(const char* target, char* temp, size_t capacity)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        snprintf(temp, capacity, "%s~%d", target, attempt);
        int fd = Calls->open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat old;
            if (stat(target, &old) == 0 && S_ISREG(old.st_mode))
                fchmod(fd, old.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

static int WriteBytes(FILE* file, const char* bytes, size_t n)
{
    return n == 0 || Calls->write(bytes, n, file) == n;
}

// Everything after the header's file is open: header, sync, lines, separator,
// cells. 1 when every write succeeded.
static int WriteDocument(FILE* file)
{
    if (!WriteBytes(file, HEADER_LINE, sizeof HEADER_LINE - 1))
        return 0;
    if (!SyncFormulas(0))
        return 0; // the editor's line is not in FormulaLines: the file would lack it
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

// After the rename: makes the new name itself durable. Best effort, since
// the document is already saved whole under its name.
static void SyncFolderOf(const char* target)
{
    char* folder = strdup(target);
    if (folder == nullptr)
        return;
    char* slash = strrchr(folder, '/');
    const char* name = ".";
    if (slash == folder)
        name = "/";
    else if (slash != nullptr) {
        *slash = 0;
        name = folder;
    }
    int fd = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    free(folder);
}

int SaveSemFile(const char* path)
{
    SetUpFormulaLines();
    char* target = SaveTargetOf(path);
    if (target == nullptr)
        return 0;
    size_t capacity = strlen(target) + 8;
    char* temp = (char*)malloc(capacity);
    int fd = temp != nullptr ? CreateFileBeside(target, temp, capacity) : -1;
    if (fd < 0) {
        free(temp);
        free(target);
        return 0;
    }
    int saved = 0;
    FILE* file = Calls->openStream(fd);
    if (file == nullptr)
        close(fd);
    else {
        int written = WriteDocument(file) && Calls->flush(file) == 0 && Calls->sync(fileno(file)) == 0;
        int closed = Calls->close(file) == 0;
        saved = written && closed && Calls->rename(temp, target) == 0;
    }
    if (saved)
        SyncFolderOf(target);
    else
        unlink(temp);
    free(temp);
    free(target);
    return saved;
}
