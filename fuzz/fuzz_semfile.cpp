// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a .sem file through LoadSemFile. Afterwards the grid must hold
// only kinds 0..9 and labels 0..15, and FormulaLines 1 to 50 lines, every
// entry a string and those past the count empty; anything else aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "core/context.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"

// The target's own evaluation context.
static EvalContext Fuzz;

static std::string InputPath; // one file, rewritten for every input

static void RemoveInput() { unlink(InputPath.c_str()); }

static void Check(int condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "fuzz_semfile: %s\n", what);
        abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InputPath.empty()) {
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        InputPath = std::string(folder) + "/fuzz_semfile-" + std::to_string(getpid()) + ".sem";
        SetUpFormulaLines();
        atexit(RemoveInput);
    }
    FILE* file = fopen(InputPath.c_str(), "wb");
    if (file == nullptr)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    int loaded = LoadSemFile(Fuzz.world, InputPath.c_str());
    Check(loaded == 1, "a readable file was not loaded");
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        Check(Fuzz.world[c].kind >= KIND_EMPTY && Fuzz.world[c].kind <= KIND_MAX, "kind out of range");
        Check(Fuzz.world[c].label >= LABEL_NONE && Fuzz.world[c].label <= LABEL_MAX, "label out of range");
    }
    Check(FormulaLines.count >= 1 && FormulaLines.count <= MAX_FORMULA_LINES, "line count out of range");
    for (int i = 0; i < MAX_FORMULA_LINES; i++) {
        Check(FormulaLines.lines[i] != nullptr, "a null entry");
        size_t length = strlen(FormulaLines.lines[i]);
        Check(length < LINE_BUFFER_SIZE, "an entry longer than a line");
        Check(i < FormulaLines.count || length == 0, "an entry past the count is not empty");
    }
    return 0;
}
