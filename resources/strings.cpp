// The string table's entries (see strings.h). The About text: the program's
// description, the author, the web address and the version, as lines with
// empty lines between them; in cp949 it stays within the 127 bytes the
// About box's buffer takes.
#include "resources/strings.h"

#include <cstring>

#include "core/cp949.h"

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
