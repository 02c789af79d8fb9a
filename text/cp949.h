// SPDX-License-Identifier: GPL-3.0-or-later
// The byte classes of code page 949 (Unified Hangul Code), the encoding of
// all text inside the program. A character is one byte below 0x80, or a lead
// byte followed by a trail byte. Each class is stated here once, in a folder
// below every other layer, for every part of the program that looks at the
// bytes of text (the core, the window-system layer and the resources alike).
// Plain definitions, standard library only; what to do with a byte that fits
// no class is each caller's own rule.
#pragma once

// The first byte of a two-byte character: 0x81..0xFE. Rows 0xC9 and 0xFE are
// the code page's user-defined rows; their bytes are lead bytes all the same.
// 0x80 and 0xFF begin nothing.
inline constexpr int IsLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

// The second byte of a two-byte character: 0x41..0x5A (A..Z), 0x61..0x7A
// (a..z) or 0x81..0xFE. The ASCII letters serve as trail bytes only of the
// extended Hangul syllables; the bytes between and after them (0x5B..0x60,
// 0x7B..0x80) never complete a character.
inline constexpr int IsTrailByte(unsigned char byte)
{
    return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) || (byte >= 0x81 && byte <= 0xFE);
}

// 1 when first and second, in this order, are the two bytes of one character.
inline constexpr int IsDoubleByteChar(unsigned char first, unsigned char second)
{
    return IsLeadByte(first) && IsTrailByte(second);
}

// A byte the code page reads alone, as the ASCII character of the same code:
// 0x00..0x7F. These are the bytes that UTF-8 and code page 949 share.
inline constexpr int IsAsciiByte(unsigned char byte)
{
    return byte <= 0x7F;
}

// A one-byte character that a line of text shows: the printable ASCII
// characters 0x20..0x7E. The control codes 0x00..0x1F and 0x7F are ASCII
// bytes too, but no character of a line.
inline constexpr int IsSingleByteChar(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// White space: tab, LF, VT, FF, CR (0x09..0x0D) and space (0x20), the same
// bytes in UTF-8. No byte of 0x80 or above is white space.
inline constexpr int IsSpaceByte(unsigned char byte)
{
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
}
