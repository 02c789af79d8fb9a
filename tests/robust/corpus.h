// SPDX-License-Identifier: GPL-3.0-or-later
// The corpus of damaged and foreign .sem files, generated from a sound
// document (the example lesson): the document cut short at every byte, with
// the wrong line ends, with a byte order mark, in UTF-8 or UTF-16 instead of
// code page 949, with huge lines, with thousands of lines, with numbers out of
// every range, with its sections missing or doubled, and binary noise.
// The same seed gives the same noise on every machine. Beside it, the names
// that are no regular file: devices, a FIFO, a socket, a folder, links.
//
// Each file carries the outcome it must have. The reader takes what the
// layout allows (LF or CR LF, a missing last line end, long lines cut into
// 511-byte pieces, up to 50 formula lines, any bytes in them, cell numbers
// as scanf's " %d" reads them with anything after the second) and reports
// the rest as damaged; what is no regular file cannot be read at all.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cp949.h"
#include "tests/support/special_files.h"

namespace robust {

// What opening a corpus file must give.
enum class Outcome {
    OPENS,          // read whole, no report
    DAMAGED,        // read, and reported as damaged
    CANNOT_BE_READ, // not read at all: the box for a file that cannot be read
};

inline const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::OPENS: return "opens cleanly";
    case Outcome::DAMAGED: return "reported as damaged";
    default: return "cannot be read";
    }
}

// What a corpus name is on disk.
enum class FileKind {
    REGULAR, // a file of bytes
    LINK,    // a symbolic link to the path in bytes
    FOLDER,  // an empty folder
    FIFO,    // a named pipe that nobody writes to
    SOCKET,  // a Unix socket's name, nobody listening
};

struct CorpusFile {
    std::string name;  // a file name ending in ".sem", unique in the corpus
    std::string bytes; // the file's contents; for a link, where it points
    Outcome outcome;
    FileKind kind = FileKind::REGULAR;
};

// Puts file at path; true when it is there as it should be.
inline bool MakeCorpusFile(const std::string& path, const CorpusFile& file)
{
    switch (file.kind) {
    case FileKind::LINK: return symlink(file.bytes.c_str(), path.c_str()) == 0;
    case FileKind::FOLDER: return mkdir(path.c_str(), 0700) == 0;
    case FileKind::FIFO: return mkfifo(path.c_str(), 0600) == 0;
    case FileKind::SOCKET: return MakeSocket(path);
    default: {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.bytes.data(), (std::streamsize)file.bytes.size());
        return (bool)out;
    }
    }
}

inline std::string Replaced(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    size_t at = 0;
    for (size_t next; (next = text.find(from, at)) != std::string::npos; at = next + from.size())
        out += text.substr(at, next - at) + to;
    return out + text.substr(at);
}

inline std::string Repeated(const std::string& piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; i++)
        out += piece;
    return out;
}

// Noise from a seed (xorshift32), the same everywhere.
inline std::string Noise(uint32_t seed, size_t n)
{
    std::string out(n, '\0');
    uint32_t x = seed != 0 ? seed : 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = (char)(x & 0xFF);
    }
    return out;
}

inline std::string Utf16Le(const std::string& utf8) { return ConvertText(utf8, "UTF-16LE", "UTF-8"); }

inline std::vector<CorpusFile> DamagedCorpus(const std::string& example)
{
    const std::string HEADER = "** Editing this file is not recommended. **\r\n";
    const std::string SEPARATOR = "**\r\n";
    const std::string EMPTY_CELLS = Repeated("  0  0\r\n", 64);
    const std::string CIRCLE_A = Cp949("원(a)"); // 원(a)
    const Outcome OPENS = Outcome::OPENS, DAMAGED = Outcome::DAMAGED;
    std::vector<CorpusFile> corpus;
    auto add = [&corpus](const std::string& name, const std::string& bytes, Outcome outcome) {
        corpus.push_back({name + ".sem", bytes, outcome});
    };
    // A document of these formula lines and cell lines.
    auto document = [&](const std::string& lines, const std::string& cells) { return HEADER + lines + SEPARATOR + cells; };
    auto cellsWith = [&](const std::string& first) { return first + Repeated("  0  0\r\n", 63); };

    // Cut short at every byte, the empty file included. Only a cut in the
    // last line end leaves the document sound; any earlier one loses a cell
    // line or the end of its number (the example ends in "  1  0\r\n").
    for (size_t n = 0; n < example.size(); n++) {
        char name[32];
        snprintf(name, sizeof name, "truncated-%04zu", n);
        add(name, example.substr(0, n), n + 2 >= example.size() ? OPENS : DAMAGED);
    }

    // Line ends. CR alone ends no line: the whole file is one long line, with
    // no separator. LF CR puts the CR at the start of the next line, and a
    // line "\r**" is no separator either.
    std::string lf = Replaced(example, "\r\n", "\n");
    add("line-ends-lf", lf, OPENS);
    add("line-ends-cr", Replaced(lf, "\n", "\r"), DAMAGED);
    add("line-ends-lf-cr", Replaced(lf, "\n", "\n\r"), DAMAGED);
    add("line-ends-cr-cr-lf", Replaced(example, "\r\n", "\r\r\n"), OPENS);
    add("line-ends-no-last", example.substr(0, example.size() - 2), OPENS);
    std::string mixed = example;
    for (size_t i = 0, k = 0; (i = mixed.find("\r\n", i)) != std::string::npos; k++)
        if (k % 2 == 1) {
            mixed.erase(i, 1);
            i += 1;
        } else
            i += 2;
    add("line-ends-mixed", mixed, OPENS);

    // Byte order marks and other encodings. A mark hides the header, so the
    // separator is taken for it; UTF-8 text is only other bytes in the lines.
    add("bom-utf8", "\xEF\xBB\xBF" + example, DAMAGED);
    add("bom-utf16", "\xFF\xFE" + example, DAMAGED);
    std::string utf8 = Utf8(example);
    add("utf8-instead-of-cp949", utf8, OPENS);
    add("utf8-with-bom", "\xEF\xBB\xBF" + utf8, DAMAGED);
    add("utf16-le", "\xFF\xFE" + Utf16Le(utf8), DAMAGED);

    // Huge lines: around the 511-byte pieces the reader cuts, and far beyond.
    // A formula line of more than 50 pieces is more than 50 lines.
    for (size_t n : {509, 510, 511, 512, 513, 1022, 1023, 1024})
        add("formula-line-" + std::to_string(n), document(std::string(n, 'a') + "\r\n", EMPTY_CELLS), OPENS);
    add("formula-line-100000", document(std::string(100000, 'a') + "\r\n", EMPTY_CELLS), DAMAGED);
    add("formula-line-korean-511", document(std::string(1, 'a') + Repeated(CIRCLE_A.substr(0, 2), 255) + "\r\n", EMPTY_CELLS), OPENS);
    add("formula-line-korean-512", document(Repeated(CIRCLE_A.substr(0, 2), 256) + "\r\n", EMPTY_CELLS), OPENS);
    add("formula-line-korean-100000", document(Repeated(CIRCLE_A, 20000) + "\r\n", EMPTY_CELLS), DAMAGED);
    add("formula-line-spaces-5000", document(std::string(5000, ' ') + "\r\n", EMPTY_CELLS), OPENS);
    add("cell-line-100000", document("x\r\n", std::string(100000, ' ') + "1 1\r\n" + Repeated("  0  0\r\n", 63)), DAMAGED);
    add("no-line-end-1000000", std::string(1000000, 'x'), DAMAGED);
    add("header-then-1000000", HEADER + std::string(1000000, '*'), DAMAGED);

    // Thousands of lines.
    add("formula-lines-5000", document(Repeated(CIRCLE_A + "\r\n", 5000), EMPTY_CELLS), DAMAGED);
    add("formula-lines-51", document(Repeated("x\r\n", 51), EMPTY_CELLS), DAMAGED);
    add("formula-lines-50", document(Repeated("x\r\n", 50), EMPTY_CELLS), OPENS);
    add("empty-lines-5000", document(Repeated("\r\n", 5000), EMPTY_CELLS), DAMAGED);
    add("cell-lines-5000", document("x\r\n", Repeated("  1  1\r\n", 5000)), DAMAGED);
    add("markers-5000", Repeated(SEPARATOR, 5000), DAMAGED);

    // The sections.
    add("header-only", HEADER, DAMAGED);
    add("header-and-separator", HEADER + SEPARATOR, DAMAGED);
    add("no-header", "x\r\n" + SEPARATOR + EMPTY_CELLS, DAMAGED);
    add("no-separator", HEADER + "x\r\n" + EMPTY_CELLS, DAMAGED);
    add("cells-63", document("x\r\n", Repeated("  1  0\r\n", 63)), DAMAGED);
    add("cells-65", document("x\r\n", Repeated("  1  0\r\n", 65)), DAMAGED);
    add("three-markers", document("x\r\n", SEPARATOR + EMPTY_CELLS), DAMAGED);
    add("formula-starts-with-stars", document("**x\r\n", EMPTY_CELLS), DAMAGED);
    add("separator-first", SEPARATOR + EMPTY_CELLS, DAMAGED);

    // Numbers of the cell lines: a kind 0..9 and a label 0..15, signs
    // allowed, anything after the label ignored.
    const struct {
        const char* line;
        Outcome outcome;
    } CELL_LINES[] = {
        {" 10  0", DAMAGED}, {" -1  0", DAMAGED}, {"  1 16", DAMAGED}, {"  1 -1", DAMAGED},
        {"  9 15", OPENS}, {" 99999999999999999999 1", DAMAGED}, {"  1 65536", DAMAGED},
        {"  1 -32769", DAMAGED}, {"  1 32767", DAMAGED}, {" +5 +1", OPENS}, {" 0x5 1", DAMAGED},
        {"  5", DAMAGED}, {"", DAMAGED}, {"a b", DAMAGED}, {"  1  1  1", OPENS}, {"\t7\t3", OPENS},
        {" -2147483648 -2147483648", DAMAGED}, {" 2147483647 2147483647", DAMAGED}, {"  3 12 trailing", OPENS},
    };
    int k = 0;
    for (const auto& cell : CELL_LINES)
        add("cell-number-" + std::to_string(k++), document("x\r\n", cellsWith(std::string(cell.line) + "\r\n")),
            cell.outcome);
    add("cell-nul", document("x\r\n", cellsWith(std::string("  1\0  1\r\n", 9))), DAMAGED);
    // A name on two objects is the world's fault, found by the inspection.
    add("labels-twice", document(CIRCLE_A + "\r\n", "  1  1\r\n  2  1\r\n" + Repeated("  0  0\r\n", 62)), OPENS);
    add("label-on-empty", document("x\r\n", cellsWith("  0 15\r\n")), OPENS);

    // Odd bytes in formula lines: the reader takes any.
    add("formula-controls", document(std::string("a\0b\x01\x1B\x7F\t\r\n", 9), EMPTY_CELLS), OPENS);
    add("formula-lone-lead-byte", document("a\xB0\r\n\xB0\r\n\xA1\xA1\xA1\r\n", EMPTY_CELLS), OPENS);
    add("formula-high-bytes", document("\x80\x81\xFE\xFF\xC9\xA1\r\n", EMPTY_CELLS), OPENS);
    std::string everyByte;
    for (int b = 1; b < 256; b++)
        if (b != '\n' && b != '\r')
            everyByte += (char)b;
    add("formula-every-byte", document(everyByte + "\r\n", EMPTY_CELLS), OPENS);

    // Binary noise, with and without a sound frame around it.
    for (size_t n : {1, 2, 100, 4096, 65536})
        add("binary-noise-" + std::to_string(n), Noise((uint32_t)n * 2654435761u, n), DAMAGED);
    add("binary-noise-in-formulas", document(Noise(7, 3000), EMPTY_CELLS), DAMAGED);
    add("binary-noise-in-cells", document("x\r\n", Noise(11, 3000)), DAMAGED);
    add("binary-zeros", std::string(4096, '\0'), DAMAGED);
    return corpus;
}

// Names that are no regular file, and links. Reading one of these must
// neither block nor run on for ever: a device, a FIFO without a writer and a
// socket cannot be read, at once, and neither can a folder. A link is
// followed: to the example lesson it opens.
inline std::vector<CorpusFile> SpecialFiles(const std::string& exampleLesson)
{
    const Outcome CANNOT = Outcome::CANNOT_BE_READ;
    return {
        {"device-zero.sem", "/dev/zero", CANNOT, FileKind::LINK},
        {"device-urandom.sem", "/dev/urandom", CANNOT, FileKind::LINK},
        {"device-null.sem", "/dev/null", CANNOT, FileKind::LINK},
        {"fifo.sem", "", CANNOT, FileKind::FIFO},
        {"socket.sem", "", CANNOT, FileKind::SOCKET},
        {"folder.sem", "", CANNOT, FileKind::FOLDER},
        {"link-to-nothing.sem", "no such file.sem", CANNOT, FileKind::LINK},
        {"link-to-lesson.sem", exampleLesson, Outcome::OPENS, FileKind::LINK},
    };
}

} // namespace robust
