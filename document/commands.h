// The document commands and the document's name.
#pragma once

#include "platform/platform.h"

constexpr int DOCUMENT_PATH_SIZE = 260;  // with the terminator
constexpr int DOCUMENT_TITLE_SIZE = 512; // with the terminator

extern char DocumentPath[DOCUMENT_PATH_SIZE];   // full path, system bytes; empty = untitled
extern char DocumentTitle[DOCUMENT_TITLE_SIZE]; // display name, cp949; empty = untitled
