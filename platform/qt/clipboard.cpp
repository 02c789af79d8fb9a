// SPDX-License-Identifier: GPL-3.0-or-later
// The system clipboard as text (platform.h): the one place where the
// program's code-page-949 text and the clipboard's Unicode meet. A cp949
// character goes out as the panels draw it (Cp949CharAt); a character comes
// in with its code point and, when the code page has it, its bytes.
#include "platform/platform.h"
#include "platform/qt/backend.h"

#include <QClipboard>
#include <QGuiApplication>

#include <iconv.h>

#include <string>
#include <unordered_map>

namespace {

// Code points to cp949 through iconv, one character at a time, each answer
// kept for the rest of the text.
struct Cp949Encoder {
    iconv_t cd = iconv_open("CP949", "UTF-32LE");
    std::unordered_map<char32_t, std::string> known;
    ~Cp949Encoder()
    {
        if (cd != (iconv_t)-1)
            iconv_close(cd);
    }
    // The character's bytes, or "" when the code page lacks it.
    const std::string& Encode(char32_t c)
    {
        auto found = known.find(c);
        if (found != known.end())
            return found->second;
        std::string bytes;
        if (c < 0x80) {
            bytes.assign(1, (char)c);
        } else if (cd != (iconv_t)-1) {
            char in[4];
            for (int i = 0; i < 4; i++)
                in[i] = (char)((c >> (8 * i)) & 0xFF);
            char out[8];
            char* ip = in;
            char* op = out;
            size_t il = sizeof in, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1 && il == 0 && sizeof out - ol <= 2)
                bytes.assign(out, sizeof out - ol);
        }
        return known.emplace(c, bytes).first->second;
    }
};

} // namespace

int GetClipboardText(ClipboardChar* out, int capacity)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return 0;
    // toUcs4 pairs the surrogates of a character outside the basic plane.
    QList<uint> text = clipboard->text().toUcs4();
    Cp949Encoder encoder;
    int stored = 0;
    for (uint c : text) {
        if (stored >= capacity)
            break;
        ClipboardChar& entry = out[stored++];
        entry.codePoint = c;
        const std::string& bytes = encoder.Encode((char32_t)c);
        entry.length = (int)bytes.size();
        entry.bytes[0] = entry.length > 0 ? bytes[0] : 0;
        entry.bytes[1] = entry.length > 1 ? bytes[1] : 0;
    }
    return (int)text.size();
}

int SetClipboardText(const char* text, int length)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || length < 0)
        return 0;
    clipboard->setText(Cp949ToQString(text, length));
    return 1;
}
