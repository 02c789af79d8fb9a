// SPDX-License-Identifier: GPL-3.0-or-later
// The .sem reader: a file into FormulaLines and a world's grid (layout in
// semfile.h). Nothing here draws or asks; its one report, a damaged file,
// goes through MyError, and the caller reports a file that cannot be read.
//
// The reader keeps to the grid's ranges and to 50 lines whatever the file
// holds, and treats anything else as a damaged file. It reads regular files
// only, and no further than the first sign of damage: whatever the file's
// size, at most two markers, 51 formula lines and 65 cell lines, of 511
// bytes each (a longer line is read as pieces that count as lines).
#include "document/semfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/cp949.h"
#include "document/user_report.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/system_text.h"

const char SEM_DAMAGED_FORMAT[] =
    "\xB4\xD9\xC0\xBD \xC6\xC4\xC0\xCF\xC0\xCC \xBC\xD5\xBB\xF3\xB5\xC7\xBE\xEE "
    "\xC0\xD0\xC0\xBB \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n%s"; /* 다음 파일이 손상되어 읽을 수 없습니다.\n%s */

constexpr int MAX_PIECE = LINE_BUFFER_SIZE - 1; // bytes of text one read delivers at most

/* ---- the reader ---- */

static SemLoadOutcome LastOutcome = SEM_LOADED; // what the last LoadSemFile found
static int LastError = 0;                       // errno of its failed open
static unsigned LastFileType = 0;               // S_IFMT of what it refused as no regular file

SemLoadOutcome LastSemLoadOutcome() { return LastOutcome; }
int LastSemLoadError() { return LastError; }
unsigned LastSemLoadFileType() { return LastFileType; }

static int IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Delivers a file as pieces of at most 511 bytes of text. A line end (LF,
// or CR LF) ends a piece and is not part of it; a longer physical line is cut
// into several pieces, but a line of exactly 511 bytes is one piece.
struct PieceReader {
    FILE* file; // open for reading
    int carry;  // a CR read ahead that begins the next piece, or -1
};

// Reads the next piece into buffer (LINE_BUFFER_SIZE bytes, NUL-terminated).
// Returns 1, or 0 at the end of the file with nothing read. A read error
// counts as the end of the file.
static int ReadPiece(PieceReader* reader, char* buffer)
{
    int n = 0;
    int c = EOF;
    for (;;) {
        if (reader->carry >= 0) {
            c = reader->carry;
            reader->carry = -1;
        } else
            c = getc(reader->file);
        if (c == EOF || c == '\n')
            break;
        if (n == MAX_PIECE) {
            // The piece is full. Only a line end after it ends the line here.
            if (c == '\r') {
                int next = getc(reader->file);
                if (next == '\n' || next == EOF)
                    break;
                ungetc(next, reader->file);
                reader->carry = '\r';
            } else
                ungetc(c, reader->file);
            break;
        }
        buffer[n++] = (char)c;
    }
    buffer[n] = 0;
    return !(c == EOF && n == 0);
}

static int IsSectionMarker(const char* piece) { return piece[0] == '*' && piece[1] == '*'; }

// Length of the text without its trailing white space.
static int TrimmedLength(const char* text)
{
    int length = (int)strlen(text);
    while (length > 0 && IsSpaceByte((unsigned char)text[length - 1]))
        length--;
    return length;
}

// Scans an optionally signed decimal integer after optional white space, as
// scanf's " %d" does. Returns the position after it, or null when there is
// none. Large values saturate: they are out of every range either way.
static const char* ScanInteger(const char* p, long* value)
{
    while (IsSpaceByte((unsigned char)*p))
        p++;
    int negative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    if (!IsDigit((unsigned char)*p))
        return nullptr;
    long v = 0;
    for (; IsDigit((unsigned char)*p); p++)
        if (v < 1000000)
            v = v * 10 + (*p - '0');
    *value = negative ? -v : v;
    return p;
}

// Fills cell from one cell line: a kind 0..9 then a label 0..15. A line that
// does not hold them empties the cell and returns 0.
static int ScanCell(const char* text, Cell* cell)
{
    long kind = 0, label = 0;
    const char* p = ScanInteger(text, &kind);
    int sound = p != nullptr && ScanInteger(p, &label) != nullptr && kind >= KIND_EMPTY && kind <= KIND_MAX &&
                label >= LABEL_NONE && label <= LABEL_MAX;
    cell->kind = sound ? (int32_t)kind : KIND_EMPTY;
    cell->label = sound ? (int16_t)label : LABEL_NONE;
    return sound;
}

static void ReportDamagedFile(const char* path)
{
    char shown[1024];
    PathToDisplayText(path, shown, (int)sizeof shown);
    MyError(1, SEM_DAMAGED_FORMAT, shown);
}

// Records why path could not be opened: errno, and the kind of file when it
// is there but no regular file.
static void RefuseFile(int error, unsigned fileType)
{
    LastOutcome = SEM_CANNOT_OPEN;
    LastError = error;
    LastFileType = fileType;
}

// 1 for a regular file. Anything else is refused, with error EISDIR for a
// folder (as opening one to read it says) and 0 for any other kind; 0.
static int AcceptOnlyRegular(const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return 1;
    RefuseFile(S_ISDIR(status.st_mode) ? EISDIR : 0, (unsigned)(status.st_mode & S_IFMT));
    return 0;
}

// Opens path for reading when it names a regular file (directly or through
// links); otherwise null, with the reason recorded. A device or a FIFO could
// block the open or never end, so the open does not wait (O_NONBLOCK: a FIFO
// opens at once even without a writer) and takes no terminal as the
// controlling one; the descriptor is closed on exec, and it reads blocking
// again once it is known to be a regular file.
static FILE* OpenRegularFile(const char* path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status;
    if (fd < 0) {
        int error = errno;
        // A socket, or a device without its driver, cannot be opened at all
        // (ENXIO, "No such device or address"): name what it is instead.
        if (error == ENXIO && stat(path, &status) == 0 && !AcceptOnlyRegular(status))
            return nullptr;
        RefuseFile(error, 0);
        return nullptr;
    }
    FILE* file = nullptr;
    if (fstat(fd, &status) != 0)
        RefuseFile(errno, 0);
    else if (AcceptOnlyRegular(status)) {
        int flags = fcntl(fd, F_GETFL);
        if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 || (file = fdopen(fd, "rb")) == nullptr)
            RefuseFile(errno, 0);
    }
    if (file == nullptr)
        close(fd);
    return file;
}

// What reading one section of the file found.
enum SectionResult {
    SECTION_SOUND,
    SECTION_DAMAGED,       // reading stopped where the damage showed
    SECTION_OUT_OF_MEMORY, // reading stopped for want of memory
};

// Reads the header and the formula lines, up to the separator, into
// FormulaLines (emptied beforehand). A 51st line is damage (the program
// never writes more), and so is an end of the file before the separator.
static SectionResult ReadFormulaSection(PieceReader* reader)
{
    char piece[LINE_BUFFER_SIZE];
    int markers = 0;
    while (ReadPiece(reader, piece)) {
        if (IsSectionMarker(piece)) {
            if (++markers == 2)
                return SECTION_SOUND; // the separator; the first marker was the header
            continue;
        }
        if (FormulaLines.count == MAX_FORMULA_LINES)
            return SECTION_DAMAGED;
        if (!ReplaceFormulaLine(FormulaLines.count, piece, TrimmedLength(piece)))
            return SECTION_OUT_OF_MEMORY;
        FormulaLines.count++;
    }
    return SECTION_DAMAGED;
}

// Reads the cell lines into the grid, cell by cell, in CellIndex order.
// Exactly 64 lines are sound. A line that is no cell line empties its cell
// and is damage, and so is a 65th line; cells that no line reaches keep
// their contents.
static SectionResult ReadCellSection(PieceReader* reader, World& world)
{
    char piece[LINE_BUFFER_SIZE];
    int cells = 0;
    while (ReadPiece(reader, piece)) {
        if (cells == GRID_CELLS || !ScanCell(piece, &world[cells]))
            return SECTION_DAMAGED;
        cells++;
    }
    return cells == GRID_CELLS ? SECTION_SOUND : SECTION_DAMAGED;
}

// Reads the open file into the document (see LoadSemFile) and closes it.
static int LoadFromStream(World& world, FILE* file, const char* path)
{
    for (int i = 0; i < FormulaLines.count && i < MAX_FORMULA_LINES; i++)
        ReplaceFormulaLine(i, "", 0);
    FormulaLines.count = 0;

    // Reading stops where the file shows itself damaged: the rest could be
    // anything, and as large as the disk.
    PieceReader reader = {file, -1};
    SectionResult result = ReadFormulaSection(&reader);
    if (result == SECTION_SOUND)
        result = ReadCellSection(&reader, world);
    if (result == SECTION_OUT_OF_MEMORY) {
        fclose(file);
        SyncFormulas(1);
        LastOutcome = SEM_OUT_OF_MEMORY;
        return 0;
    }
    if (result == SECTION_DAMAGED)
        ReportDamagedFile(path);
    fclose(file);
    SyncFormulas(1);
    LastOutcome = result == SECTION_DAMAGED ? SEM_DAMAGED : SEM_LOADED;
    return 1;
}

int LoadSemFile(World& world, const char* path)
{
    SetUpFormulaLines();
    LastError = 0;
    LastFileType = 0;
    FILE* file = OpenRegularFile(path);
    if (file == nullptr)
        return 0;
    return LoadFromStream(world, file, path);
}

int LoadSemFileFromFd(World& world, int fd, const char* path)
{
    SetUpFormulaLines();
    LastError = 0;
    LastFileType = 0;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        RefuseFile(errno, 0);
        return 0;
    }
    if (!AcceptOnlyRegular(status))
        return 0;
    // A descriptor of our own for the stream, which closes it; the caller's
    // stays open. They share the offset, which goes back to the start.
    int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* file = nullptr;
    if (own < 0 || lseek(own, 0, SEEK_SET) < 0 || (file = fdopen(own, "rb")) == nullptr) {
        RefuseFile(errno, 0);
        if (own >= 0)
            close(own);
        return 0;
    }
    return LoadFromStream(world, file, path);
}
