// SPDX-License-Identifier: GPL-3.0-or-later
// The string table's entries (see strings.h). The About text: the program's
// description, the author, the web address and the version, as lines with
// empty lines between them; in cp949 it stays within the 127 bytes the
// About box's buffer takes. The box of the missing font: what is wrong, the
// package that mends it and the command that installs it.
#include "resources/strings.h"

#include <cstring>

#include "text/cp949.h"

struct StringEntry {
    int id;
    const char* text;
};

static const StringEntry StringTable[] = {
    /* id           text */
    {STRING_ABOUT,
     "\xB3\xED\xB8\xAE\xC7\xD0 \xB1\xB3\xC0\xB0\xBF\xEB \xC7\xC1\xB7\xCE\xB1\xD7\xB7\xA5" /* 논리학 교육용 프로그램 */
     "\n\n"
     "\xC0\xFA\xC0\xDA: " /* 저자: */ "Quillo \xB0\xB3\xB9\xDF\xC6\xC0" /* Quillo 개발팀 */ " (team@quillo.org)"
     "\n\n"
     "http://www.quillo.org"
     "\n\n"
     "\xB9\xF6\xC1\xAF: 1.00  (1999.02.06)" /* 버젼: 1.00  (1999.02.06) */},
    // Open, when the document reads as damaged and an interrupted save left
    // a whole copy of the text it was writing.
    {STRING_SAVE_COPY_OFFER,
     "\xC0\xCC \xB9\xAE\xBC\xAD\xB8\xA6 \xC0\xFA\xC0\xE5\xC7\xCF\xB4\xD9\xB0\xA1 \xB8\xD8\xC3\xE1 \xBB\xE7\xBA\xBB\xC0\xCC \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9. " /* 이 문서를 저장하다가 멈춘 사본이 있습니다. */
     "\xB9\xAE\xBC\xAD\xB4\xC2 \xBC\xD5\xBB\xF3\xB5\xC7\xBE\xFA\xC1\xF6\xB8\xB8, \xBB\xE7\xBA\xBB\xBF\xA1\xB4\xC2 \xB1\xD7\xB6\xA7 \xC0\xFA\xC0\xE5\xC7\xCF\xB4\xF8 \xB3\xBB\xBF\xEB\xC0\xCC \xB8\xF0\xB5\xCE \xB5\xE9\xBE\xEE \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.\n" /* 문서는 손상되었지만, 사본에는 그때 저장하던 내용이 모두 들어 있습니다.\n */
     "\xBB\xE7\xBA\xBB\xC0\xBB \xBF\xA9\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?" /* 사본을 여시겠습니까? */},
    // At start-up, when the panels' font is not installed.
    {STRING_FONT_MISSING,
     "\xB1\xDB\xB2\xC3 NanumGothicCoding\xC0\xCC \xBC\xB3\xC4\xA1\xB5\xC7\xBE\xEE \xC0\xD6\xC1\xF6 \xBE\xCA\xBE\xC6\xBC\xAD "
     "\xB1\xDB\xC0\xDA\xB0\xA1 \xB3\xD7\xB8\xF0\xB7\xCE \xBA\xB8\xC0\xCC\xB0\xC5\xB3\xAA \xC4\xAD\xC0\xCC \xB8\xC2\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9."
     /* 글꼴 NanumGothicCoding이 설치되어 있지 않아서 글자가 네모로 보이거나 칸이 맞지 않습니다. */
     "\n\n"
     "\xC0\xCC \xB1\xDB\xB2\xC3\xC0\xBA fonts-nanum-coding \xB2\xD9\xB7\xAF\xB9\xCC\xBF\xA1 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9. "
     "Debian\xBF\xA1\xBC\xAD\xB4\xC2 \xC0\xCC\xB7\xB8\xB0\xD4 \xBC\xB3\xC4\xA1\xC7\xD5\xB4\xCF\xB4\xD9:"
     /* 이 글꼴은 fonts-nanum-coding 꾸러미에 있습니다. Debian에서는 이렇게 설치합니다: */
     "\n\n"
     "    sudo apt install fonts-nanum-coding"
     "\n\n"
     "\xBC\xB3\xC4\xA1\xC7\xD1 \xB4\xD9\xC0\xBD Quillo\xB8\xA6 \xB4\xD9\xBD\xC3 \xBD\xC3\xC0\xDB\xC7\xCF\xBC\xBC\xBF\xE4." /* 설치한 다음 Quillo를 다시 시작하세요. */},
};

int LoadStringResource(int id, char* out, int capacity)
{
    if (capacity <= 0)
        return 0;
    out[0] = '\0';
    for (const StringEntry& entry : StringTable) {
        if (entry.id != id)
            continue;
        int n = 0;
        const unsigned char* text = (const unsigned char*)entry.text;
        while (text[n] != 0) {
            int step = IsDoubleByteChar(text[n], text[n + 1]) ? 2 : 1;
            if (n + step > capacity - 1)
                break;
            n += step;
        }
        memcpy(out, entry.text, (size_t)n);
        out[n] = '\0';
        return n;
    }
    return 0;
}
