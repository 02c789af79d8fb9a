// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the inspection of one line: any line of up to 511 bytes
// against any world the grid can hold must end in a result or a message,
// without a crash, a read or write out of bounds, or a leak.
//
// Input: the first 4 bytes choose the world, the rest (up to 511 bytes) is
// the line. The world may hold labels that only a damaged file brings, labels
// left behind in empty cells, and one name on several objects.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/context.h"
#include "core/inspect.h"
#include "document/user_report.h"
#include "core/world.h"

// The target's own evaluation context.
static EvalContext Fuzz;

constexpr size_t WORLD_BYTES = 4;
constexpr size_t MAX_LINE = 511;

// Every report must fit the shown text and end with its NUL.
static void CheckReport(int fatal, const char* text)
{
    if ((fatal != 0 && fatal != 1) || strlen(text) > 399)
        abort();
}

static uint32_t NextRandom(uint32_t* state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

// Quantifier symbols in the raw line: an upper bound of how many quantifiers
// the parsed line can nest.
static int CountQuantifiers(const uint8_t* line, size_t size)
{
    int count = 0;
    for (size_t i = 0; i + 1 < size; i++)
        if (line[i] == 0xA2 && (line[i + 1] == 0xA3 || line[i + 1] == 0xA4))
            count++;
    return count;
}

// The evaluation is exhaustive and unbounded (n objects, k nested quantifiers:
// up to n^k bodies). To keep the fuzzer moving, the world shrinks until n^k
// stays under about 2^16 evaluations; a line of many quantifiers then runs
// on a world of one object or none, which still exercises every path.
static int ObjectLimit(int quantifiers)
{
    int n = GRID_CELLS;
    for (;; n--) {
        double cost = 1;
        for (int k = 0; k < quantifiers && cost <= 65536; k++)
            cost *= n;
        if (cost <= 65536 || n <= 1)
            return n;
    }
}

static void BuildWorld(const uint8_t* seed, int limit)
{
    uint32_t state;
    memcpy(&state, seed, sizeof state);
    ClearGrid(Fuzz.world);
    int objects = (int)(NextRandom(&state) % (GRID_CELLS + 1));
    if (objects > limit)
        objects = limit;
    int damaged = (seed[0] & 0x0F) == 0x0F; // now and then a label a file could never hold
    for (int i = 0; i < objects; i++) {
        CellIndex c = (CellIndex)(NextRandom(&state) % GRID_CELLS);
        Fuzz.world[c].kind = 1 + (int)(NextRandom(&state) % KIND_MAX);
        Fuzz.world[c].label = (int16_t)(NextRandom(&state) % (LABEL_MAX + 1));
        if (damaged && i == 0)
            Fuzz.world[c].label = (int16_t)(NextRandom(&state) % 2 ? -1 - (int)(NextRandom(&state) % 100) : 16 + (int)(NextRandom(&state) % 100));
    }
    // Labels left behind in some empty cells.
    for (int i = 0; i < (int)(seed[1] & 7); i++) {
        CellIndex c = (CellIndex)(NextRandom(&state) % GRID_CELLS);
        if (Fuzz.world[c].kind == KIND_EMPTY)
            Fuzz.world[c].label = (int16_t)(NextRandom(&state) % (LABEL_MAX + 1));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < WORLD_BYTES)
        return 0;
    SetReportSink(CheckReport);
    Fuzz.sink = CheckReport;
    const uint8_t* line = data + WORLD_BYTES;
    size_t length = size - WORLD_BYTES;
    if (length > MAX_LINE)
        length = MAX_LINE;
    // The line exactly as the editor hands it: length bytes and a NUL, on the
    // heap so that a read past the end is caught.
    char* text = (char*)malloc(length + 1);
    memcpy(text, line, length);
    text[length] = 0;
    BuildWorld(data, ObjectLimit(CountQuantifiers(line, length)));
    InspectionResult result = {-1, -1, -1};
    if (InspectLine(Fuzz, text, &result) == 1) {
        int valid = (result.wellFormed == 0 && result.sentence == 0 && result.isTrue == 0) ||
                    (result.wellFormed == 1 && result.sentence == 0 && result.isTrue == 0) ||
                    (result.wellFormed == 1 && result.sentence == 1 && (result.isTrue == 0 || result.isTrue == 1));
        if (!valid)
            abort();
    }
    free(text);
    return 0;
}
