// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers for code-page-949 text: Cp949 turns a readable UTF-8 literal
// into the cp949 bytes the program works on (through the C library's iconv),
// Utf8 turns such bytes back for readable failure messages.
#pragma once

#include <iconv.h>

#include <cstdio>
#include <stdexcept>
#include <string>

inline std::string ConvertText(const std::string& in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        throw std::runtime_error("iconv_open failed");
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == (size_t)-1)
        throw std::runtime_error("text not convertible: " + in);
    out.resize(out.size() - dstLeft);
    return out;
}

// UTF-8 -> cp949 bytes.
inline std::string Cp949(const std::string& utf8) { return ConvertText(utf8, "CP949", "UTF-8"); }

// cp949 bytes -> UTF-8; bytes that are no cp949 text are shown as \xNN.
inline std::string Utf8(const std::string& cp949)
{
    try {
        return ConvertText(cp949, "UTF-8", "CP949");
    } catch (const std::exception&) {
        std::string shown;
        char hex[8];
        for (unsigned char c : cp949) {
            if (c < 0x80) {
                shown += (char)c;
            } else {
                snprintf(hex, sizeof hex, "\\x%02X", c);
                shown += hex;
            }
        }
        return shown;
    }
}
