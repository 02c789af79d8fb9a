// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <sys/types.h>

#include <string>
#include <vector>

#include "core/world.h"

// Writes the current document to path (system bytes). 1 on success; 0 on
// failure, with whatever was at path left as it was. Writes only a regular
// file that this user may open for writing, or a new file; a device, a FIFO,
// a folder, a dangling link or a loop of links is refused. A symbolic link
// is followed only where the kernel follows it: one that another user put
// in a sticky folder open to all (a shared class folder) is refused (EACCES).
// The bytes go to a new file in the same folder (unnamed, or hidden), which
// is flushed and synced and then renamed over the target; a target with
// other hard links, or whose owner, group or mode a new file cannot take, is
// written into instead, the new file standing by as a safety copy until
// then. So is a target in a folder that takes no new file, its safety copy
// in the user's state folder (semfile_write.cpp tells what a crash at each
// step leaves). After a save, what interrupted saves of the same document
// left is removed. Shows no message itself.
// Sends SyncFormulas(0) after the header is written, and fails when that
// request fails (the editor could not store its current line).
int SaveSemFile(const World& world, const char* path);

// Writes size bytes to path (system bytes) by the rules and the steps of
// SaveSemFile: only a regular file, a link followed only where the kernel
// follows it, nothing waited for, the old file whole until the new one is on
// disk. For the files the checker writes beside the documents (tables,
// worlds). With keepExisting, a path that names anything (a file, a link,
// a folder) is not written (errno EEXIST), also when the name is taken
// while the save runs: the new file gets its name with linkat, which never
// replaces one. The file's mode never has bits outside widestMode (a new
// file gets 0666 & ~umask & widestMode; a file replaced or written into is
// narrowed to it, and one that cannot be narrowed is not written). 1 on
// success; 0 on failure, with LastSaveError saying why.
struct SaveOptions {
    int keepExisting = 0;
    mode_t widestMode = 07777;
};
int SaveBytesFile(const char* path, const char* bytes, size_t size, const SaveOptions& options);

// The bytes of a document of these lines (cp949, without line ends) and
// these 64 cells, exactly as SaveSemFile writes them: for SaveBytesFile.
std::string SemDocumentBytes(const std::vector<std::string>& lines, const Cell* cells);

// The copies of the document at path (system bytes) that interrupted saves
// into it left, each holding the whole text that save was writing: hidden
// beside the file the path leads to (".NAME.XXXXXXXX~"), or in the user's
// state folder, named after that file's device, inode and name. Only regular
// files of this user's with no other name that no save is writing now.
// Up to max malloc'd paths go to copies, newest first; returns how many.
// The caller frees them. Whether a copy is sound is the reader's to say.
int FindSaveCopies(const char* path, char** copies, int max);

// Why the last SaveSemFile or SaveBytesFile failed: the errno of the step
// that failed (EEXIST, EISDIR for a folder, ENXIO for a FIFO, a socket or a
// device, EACCES, ENOSPC, ELOOP for a loop of links...), never 0 after a
// failure; 0 after a success.
int LastSaveError();

// Reads the document at path (system bytes) into FormulaLines and world's grid.
// 0 when the file cannot be opened (document unchanged) or memory runs out
// (the lines read so far stay, the grid is untouched); otherwise 1, also
// after reporting a damaged file through MyError. Sends SyncFormulas(1) on
// every path that changed the lines, so at least one line always remains.
// Afterwards the grid holds only kinds 0..9 and labels 0..15.
// Only a regular file is read (a link to one is followed): a folder, a
// device, a FIFO or a socket cannot be opened, and is refused at once,
// without waiting in the open or reading from it. Reading stops where the
// file shows itself damaged (a 51st formula line, a line that is no cell
// line, which empties its cell, a 65th cell line): the lines read until then
// stay, and cells that no cell line reached keep their contents.
int LoadSemFile(World& world, const char* path);

// Reads the document from fd, a file the caller opened for reading and
// still owns (it stays open), as LoadSemFile reads one: from the file's
// start, a regular file only, with the same outcomes. path only names the
// file in the damaged-file report. For callers that decided themselves how
// a name is resolved (the checker, for a class's shared folder) and must
// read what they opened, not what the name leads to a moment later.
int LoadSemFileFromFd(World& world, int fd, const char* path);

// What the last LoadSemFile or LoadSemFileFromFd found, for callers that say more than 0 or 1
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

// For tests: the writer's file calls. Each returns what the C or POSIX call
// it stands for returns. Install a copy of DefaultSemFileCalls with one member
// replaced to make that step fail; SetSemFileCalls(nullptr) restores the
// defaults. Returns the previous table. Paths of entries in the target's
// folder and in the state folder come as "/proc/self/fd/N/NAME" (the folder
// held open) where /proc is there. A save makes them in this order:
//   open (the target, for writing, through /proc/self/fd; only when it
//   exists), open (the new file; where the target's folder refuses it and
//   the target is written into, a second open in the state folder), chown
//   (only when the new file is to replace the target and its owner or group
//   differs), fdopen, write..., flush, fsync, fclose, and then either link
//   (only when the new file was made unnamed: it gets its hidden name) and
//   rename; or, with keepExisting, link (to the target's name); or, writing
//   into the target: link (as for rename), fdopen, ftruncate (to nothing),
//   write... (all but the last line), flush, write (the last line), flush,
//   fsync, fclose.
struct SemFileCalls {
    int (*open)(const char* path, int flags, int mode);            // open(2): the target, and the new file
    FILE* (*openStream)(int fd);                                   // fdopen(fd, "wb")
    size_t (*write)(const void* bytes, size_t n, FILE* file);      // fwrite; each piece of the file
    int (*flush)(FILE* file);                                      // fflush
    int (*sync)(int fd);                                           // fsync
    int (*close)(FILE* file);                                      // fclose
    int (*rename)(const char* from, const char* to);               // rename(2) over the target
    int (*link)(int fd, const char* to);                           // linkat(2): names the new file (a copy's name, or the target's)
    int (*chown)(int fd, uid_t owner, gid_t group);                // fchown(2): the old owner to the new file
    int (*truncate)(int fd, off_t length);                         // ftruncate(2) of the target written into
};
extern const SemFileCalls DefaultSemFileCalls;
const SemFileCalls* SetSemFileCalls(const SemFileCalls* calls);
