// The document commands and the document's name (being built).
#include "document/commands.h"

char DocumentPath[DOCUMENT_PATH_SIZE];
char DocumentTitle[DOCUMENT_TITLE_SIZE];
