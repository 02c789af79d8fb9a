// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the reader of the settings file, quillo.conf: any bytes as
// the file's text must be read without a crash, a hang, or a read out of
// bounds, and writing a setting into them must keep to its word.
//
// Input: the first byte chooses the key (among them keys that are no keys),
// the next 4 bytes the value to write; the rest is the file's text, given in
// a buffer of exactly its size so that a read past its end is caught.
// Checked each time:
//   - FindSetting on the text, and ReadSetting on a file of that text, agree;
//   - after WithSetting, the key has the value written and the other key
//     still has what it had (or nothing, as before);
//   - writing the same value again changes nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/settings_text.h"

namespace {

const char* const KEYS[] = {"scale", "other", "General", "", "a b", "s=1", "scale\n",
                            "k0123456789012345678901234567890123456789012345678901234567890123"};
constexpr size_t KEY_COUNT = sizeof KEYS / sizeof KEYS[0];
constexpr size_t HEADER_BYTES = 5;

// The configuration folder of this run, with quillo/ in it, and the file.
std::string ConfigFolder, SettingsFile;

void RemoveFolder()
{
    unlink(SettingsFile.c_str());
    rmdir((ConfigFolder + "/quillo").c_str());
    rmdir(ConfigFolder.c_str());
}

// Puts text in the settings file, as a whole new file.
void PutFile(const char* text, size_t size)
{
    std::string temporary = SettingsFile + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        abort();
    if (size > 0 && write(fd, text, size) != (ssize_t)size)
        abort();
    close(fd);
    if (rename(temporary.c_str(), SettingsFile.c_str()) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillo-fuzz-settings-XXXXXX";
    if (!mkdtemp(pattern.data()))
        abort();
    ConfigFolder = pattern;
    if (mkdir((ConfigFolder + "/quillo").c_str(), 0700) != 0)
        abort();
    SettingsFile = ConfigFolder + "/quillo/quillo.conf";
    setenv("XDG_CONFIG_HOME", ConfigFolder.c_str(), 1);
    atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < HEADER_BYTES)
        return 0;
    const char* key = KEYS[data[0] % KEY_COUNT];
    const char* other = KEYS[(data[0] / KEY_COUNT + 1 + data[0] % KEY_COUNT) % KEY_COUNT];
    int32_t value;
    std::memcpy(&value, data + 1, sizeof value);
    size_t length = size - HEADER_BYTES;
    std::unique_ptr<char[]> text(new char[length ? length : 1]);
    std::memcpy(text.get(), data + HEADER_BYTES, length);

    int found = -1, otherFound = -1;
    int hasKey = FindSetting(text.get(), length, key, &found);
    int hasOther = FindSetting(text.get(), length, other, &otherFound);

    // The file says what the text says (a file past 64 KiB is not read).
    if (length <= 64 * 1024) {
        PutFile(text.get(), length);
        int read = ReadSetting(key, -1);
        if (read != (hasKey ? found : -1))
            abort();
    }

    std::string written = WithSetting(text.get(), length, key, value);
    if (!IsSettingKey(key)) {
        if (written != std::string(text.get(), length) || hasKey)
            abort();
        return 0;
    }
    int now = 0;
    if (!FindSetting(written.data(), written.size(), key, &now) || now != value)
        abort();
    if (std::strcmp(key, other) != 0) {
        int otherNow = -1;
        if (FindSetting(written.data(), written.size(), other, &otherNow) != hasOther ||
            (hasOther && otherNow != otherFound))
            abort();
    }
    if (WithSetting(written.data(), written.size(), key, value) != written)
        abort();
    return 0;
}
