// SPDX-License-Identifier: GPL-3.0-or-later
// Text at the file-system boundary: paths are the system's own bytes (UTF-8
// on Linux), everything inside the program is code page 949. These helpers
// turn one into the other for captions, messages and the checker's output.
//
// Each writes a NUL-terminated result into out (capacity bytes, at least 1),
// never splits a character when the result must be cut short, and returns
// the bytes written without the terminator. A character that the other side
// cannot express, or a byte that is no character at all, becomes '?'; so
// does a cut or broken UTF-8 sequence (the longest piece of it that begins
// a character), and the characters after it are kept.
#pragma once

#include <cstddef>
#include <cstdint>

// The UTF-8 piece that begins text (left bytes remain, at least 1), by
// Unicode's table of well-formed sequences (the second byte's range depends
// on the first: no overlong forms, no surrogates, nothing past U+10FFFF):
// the length of the character, with its code point in *code; or, where no
// character begins there, the length of the longest piece that begins one
// (at least its first byte), with NO_CODE_POINT in *code. code may be null.
constexpr uint32_t NO_CODE_POINT = 0xFFFFFFFF;
size_t Utf8Piece(const char* text, size_t left, uint32_t* code);

// The whole path, as cp949 text.
int PathToDisplayText(const char* path, char* out, int capacity);

// The file's display name: the last component of path (the file name without
// its folders; trailing slashes are ignored), as cp949 text.
int FileTitleOf(const char* path, char* out, int capacity);

// cp949 text as UTF-8.
int Cp949ToUtf8(const char* text, char* out, int capacity);
