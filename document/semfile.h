// The .sem file: a document's formula lines and world, byte for byte.
//
// Layout, every line ended by CR LF, no byte order mark:
//   "** Editing this file is not recommended. **"   the header
//   one line per formula line, the text as it stands
//   "**"                                            the separator
//   64 cell lines " %2d %2d" (kind, label), CellIndex 0..63
#pragma once

#include <cstddef>
#include <cstdio>

// Writes the current document to path (system bytes). 1 on success; 0 on
// failure, with the previous file at path left whole. The bytes go to a new
// file in the same folder, which is flushed to disk and then renamed over
// path; on any failure that new file is removed. Shows no message itself.
// Sends SyncFormulas(0) after the header is written, and fails when that
// request fails (the editor could not store its current line).
int SaveSemFile(const char* path);

// Reads the document at path (system bytes) into FormulaLines and the grid.
// 0 when the file cannot be opened (document unchanged) or memory runs out
// (the lines read so far stay, the grid is untouched); otherwise 1, also
// after reporting a damaged file through MyError. Sends SyncFormulas(1) on
// every path that changed the lines, so at least one line always remains.
// Afterwards the grid holds only kinds 0..9 and labels 0..15.
// Only a regular file is read (a link to one is followed): a folder, a
// device, a FIFO or a socket cannot be opened, and is refused at once,
// without waiting in the open or reading from it.
int LoadSemFile(const char* path);

// What the last LoadSemFile found, for callers that say more than 0 or 1
// (the checker names the reason on standard error).
enum SemLoadOutcome : int {
    SEM_LOADED = 0,        // read whole and sound
    SEM_DAMAGED = 1,       // read, and reported as damaged
    SEM_CANNOT_OPEN = 2,   // not opened, or no regular file; see LastSemLoadError
    SEM_OUT_OF_MEMORY = 3, // stopped for want of memory
};
SemLoadOutcome LastSemLoadOutcome();
// Why the file was not opened: errno of the failed open (EISDIR for a
// folder), or 0 when the path names something else that is no regular file.
int LastSemLoadError();
// For a path refused as no regular file, what it is: S_IFDIR, S_IFCHR,
// S_IFBLK, S_IFIFO or S_IFSOCK (the S_IFMT bits of its mode); else 0.
unsigned LastSemLoadFileType();

// The damaged-file report, "다음 파일이 손상되어 읽을 수 없습니다.\n%s".
extern const char SEM_DAMAGED_FORMAT[];

// For tests: the writer's file calls, in the order SaveSemFile makes them.
// Each returns what the C or POSIX call it stands for returns. Install a copy
// of DefaultSemFileCalls with one member replaced to make that step fail;
// SetSemFileCalls(nullptr) restores the defaults. Returns the previous table.
struct SemFileCalls {
    int (*open)(const char* path, int flags, int mode);            // open(2) of the new file
    FILE* (*openStream)(int fd);                                   // fdopen(fd, "wb")
    size_t (*write)(const void* bytes, size_t n, FILE* file);      // fwrite; each piece of the file
    int (*flush)(FILE* file);                                      // fflush
    int (*sync)(int fd);                                           // fsync
    int (*close)(FILE* file);                                      // fclose
    int (*rename)(const char* from, const char* to);               // rename(2) over the target
};
extern const SemFileCalls DefaultSemFileCalls;
const SemFileCalls* SetSemFileCalls(const SemFileCalls* calls);
