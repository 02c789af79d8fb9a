// The corpus of damaged and foreign .sem files, generated from a sound
// document (the example lesson): the document cut short at every byte, with
// the wrong line ends, with a byte order mark, in UTF-8 or UTF-16 instead of
// code page 949, with huge lines, with thousands of lines, with numbers out of
// every range, with its sections missing or doubled, and binary noise.
// The same seed gives the same noise on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cp949.h"

namespace robust {

struct CorpusFile {
    std::string name;  // a file name ending in ".sem", unique in the corpus
    std::string bytes; // the file's contents
};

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
    std::vector<CorpusFile> corpus;
    auto add = [&corpus](const std::string& name, const std::string& bytes) {
        corpus.push_back({name + ".sem", bytes});
    };
    // A document of these formula lines and cell lines.
    auto document = [&](const std::string& lines, const std::string& cells) { return HEADER + lines + SEPARATOR + cells; };
    auto cellsWith = [&](const std::string& first) { return first + Repeated("  0  0\r\n", 63); };

    // Cut short at every byte, the empty file included.
    for (size_t n = 0; n < example.size(); n++) {
        char name[32];
        snprintf(name, sizeof name, "truncated-%04zu", n);
        add(name, example.substr(0, n));
    }

    // Line ends.
    std::string lf = Replaced(example, "\r\n", "\n");
    add("line-ends-lf", lf);
    add("line-ends-cr", Replaced(lf, "\n", "\r"));
    add("line-ends-lf-cr", Replaced(lf, "\n", "\n\r"));
    add("line-ends-cr-cr-lf", Replaced(example, "\r\n", "\r\r\n"));
    add("line-ends-no-last", example.substr(0, example.size() - 2));
    std::string mixed = example;
    for (size_t i = 0, k = 0; (i = mixed.find("\r\n", i)) != std::string::npos; k++)
        if (k % 2 == 1) {
            mixed.erase(i, 1);
            i += 1;
        } else
            i += 2;
    add("line-ends-mixed", mixed);

    // Byte order marks and other encodings.
    add("bom-utf8", "\xEF\xBB\xBF" + example);
    add("bom-utf16", "\xFF\xFE" + example);
    std::string utf8 = Utf8(example);
    add("utf8-instead-of-cp949", utf8);
    add("utf8-with-bom", "\xEF\xBB\xBF" + utf8);
    add("utf16-le", "\xFF\xFE" + Utf16Le(utf8));

    // Huge lines: around the 511-byte pieces the reader cuts, and far beyond.
    for (size_t n : {509, 510, 511, 512, 513, 1022, 1023, 1024, 100000})
        add("formula-line-" + std::to_string(n), document(std::string(n, 'a') + "\r\n", EMPTY_CELLS));
    add("formula-line-korean-511", document(std::string(1, 'a') + Repeated(CIRCLE_A.substr(0, 2), 255) + "\r\n", EMPTY_CELLS));
    add("formula-line-korean-512", document(Repeated(CIRCLE_A.substr(0, 2), 256) + "\r\n", EMPTY_CELLS));
    add("formula-line-korean-100000", document(Repeated(CIRCLE_A, 20000) + "\r\n", EMPTY_CELLS));
    add("formula-line-spaces-5000", document(std::string(5000, ' ') + "\r\n", EMPTY_CELLS));
    add("cell-line-100000", document("x\r\n", std::string(100000, ' ') + "1 1\r\n" + Repeated("  0  0\r\n", 63)));
    add("no-line-end-1000000", std::string(1000000, 'x'));
    add("header-then-1000000", HEADER + std::string(1000000, '*'));

    // Thousands of lines.
    add("formula-lines-5000", document(Repeated(CIRCLE_A + "\r\n", 5000), EMPTY_CELLS));
    add("formula-lines-51", document(Repeated("x\r\n", 51), EMPTY_CELLS));
    add("formula-lines-50", document(Repeated("x\r\n", 50), EMPTY_CELLS));
    add("empty-lines-5000", document(Repeated("\r\n", 5000), EMPTY_CELLS));
    add("cell-lines-5000", document("x\r\n", Repeated("  1  1\r\n", 5000)));
    add("markers-5000", Repeated(SEPARATOR, 5000));

    // The sections.
    add("header-only", HEADER);
    add("header-and-separator", HEADER + SEPARATOR);
    add("no-header", "x\r\n" + SEPARATOR + EMPTY_CELLS);
    add("no-separator", HEADER + "x\r\n" + EMPTY_CELLS);
    add("cells-63", document("x\r\n", Repeated("  1  0\r\n", 63)));
    add("cells-65", document("x\r\n", Repeated("  1  0\r\n", 65)));
    add("three-markers", document("x\r\n", SEPARATOR + EMPTY_CELLS));
    add("formula-starts-with-stars", document("**x\r\n", EMPTY_CELLS));
    add("separator-first", SEPARATOR + EMPTY_CELLS);

    // Numbers of the cell lines.
    const char* const CELL_LINES[] = {
        " 10  0", " -1  0", "  1 16", "  1 -1", "  9 15", " 99999999999999999999 1", "  1 65536",
        "  1 -32769", "  1 32767", " +5 +1", " 0x5 1", "  5", "", "a b", "  1  1  1", "\t7\t3",
        " -2147483648 -2147483648", " 2147483647 2147483647", "  3 12 trailing",
    };
    int k = 0;
    for (const char* line : CELL_LINES)
        add("cell-number-" + std::to_string(k++), document("x\r\n", cellsWith(std::string(line) + "\r\n")));
    add("cell-nul", document("x\r\n", cellsWith(std::string("  1\0  1\r\n", 9))));
    add("labels-twice", document(CIRCLE_A + "\r\n", "  1  1\r\n  2  1\r\n" + Repeated("  0  0\r\n", 62)));
    add("label-on-empty", document("x\r\n", cellsWith("  0 15\r\n")));

    // Odd bytes in formula lines.
    add("formula-controls", document(std::string("a\0b\x01\x1B\x7F\t\r\n", 9), EMPTY_CELLS));
    add("formula-lone-lead-byte", document("a\xB0\r\n\xB0\r\n\xA1\xA1\xA1\r\n", EMPTY_CELLS));
    add("formula-high-bytes", document("\x80\x81\xFE\xFF\xC9\xA1\r\n", EMPTY_CELLS));
    std::string everyByte;
    for (int b = 1; b < 256; b++)
        if (b != '\n' && b != '\r')
            everyByte += (char)b;
    add("formula-every-byte", document(everyByte + "\r\n", EMPTY_CELLS));

    // Binary noise, with and without a sound frame around it.
    for (size_t n : {1, 2, 100, 4096, 65536})
        add("binary-noise-" + std::to_string(n), Noise((uint32_t)n * 2654435761u, n));
    add("binary-noise-in-formulas", document(Noise(7, 3000), EMPTY_CELLS));
    add("binary-noise-in-cells", document("x\r\n", Noise(11, 3000)));
    add("binary-zeros", std::string(4096, '\0'));
    return corpus;
}

} // namespace robust
