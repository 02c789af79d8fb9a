// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the settings file, quillo.conf: the INI form that the program
// has always written (Qt's QSettings form). Entries `key=value` sit in the
// general section, which is the part before any section header and every
// `[General]` section (the name in any case); other sections, comments
// (`;` or `#` first) and lines of any other form are kept as they are and
// otherwise ignored. Lines end at LF; a CR before it and blanks around keys
// and values count for nothing. Where a key is given twice, the last wins.
//
// This file holds the text alone: no file is opened here (that is
// settings.cpp, behind ReadSetting and WriteSetting of platform.h). It needs
// the standard library only, so that the settings fuzzer builds without the
// window system.
#pragma once

#include <cstddef>
#include <string>

// 1 when key can name a setting: 1 to 64 ASCII letters, digits or '_'.
int IsSettingKey(const char* key);

// Looks for key (IsSettingKey) in the general section of `length` bytes of
// text (any bytes, NULs included). Returns 1 and sets *value when its last
// entry is a whole number within int (an optional sign, digits, the whole
// optionally in double quotes); 0 when there is no entry, or the last one is
// not such a number, leaving *value alone.
int FindSetting(const char* text, size_t length, const char* key, int* value);

// The text with key (IsSettingKey) set to value: the last entry of key in
// the general section becomes `key=value` (its CR kept); without one, the
// entry goes on the line after the first [General] header, or, with no such
// header, the text gets "[General]", the entry and an empty line in front.
// Every other byte of the text stays as it was, so that every other key
// keeps its value; a text whose last entry of key is already the line
// `key=value` comes back unchanged.
std::string WithSetting(const char* text, size_t length, const char* key, int value);
