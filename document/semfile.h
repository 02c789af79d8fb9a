// The .sem file: a document's formula lines and world, byte for byte.
#pragma once

// Writes the current document to path (system bytes). 1 on success; 0 on
// failure, with the previous file at path left whole.
int SaveSemFile(const char* path);

// Reads the document at path (system bytes) into FormulaLines and the grid.
// 0 when the file cannot be opened or memory runs out; otherwise 1, also after
// reporting a damaged file.
int LoadSemFile(const char* path);
