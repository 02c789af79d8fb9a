// SPDX-License-Identifier: GPL-3.0-or-later
// How long the formula editor's paste filter takes on a clipboard of many
// different characters, none of them the language's: each is named once in
// the list of what was left out. The time per character should stay the same
// as the clipboard grows (the benchmark fits the growth: O(N) or O(N log N),
// never O(N^2)).
#include <benchmark/benchmark.h>

#include <vector>

#include "panels/clipboard_text.h"

namespace {

// count different characters from U+10000 on, which code page 949 lacks:
// each is left out and named as U+XXXXX.
std::vector<ClipboardChar> DifferentCharacters(int count)
{
    std::vector<ClipboardChar> chars((size_t)count);
    for (int i = 0; i < count; i++) {
        ClipboardChar& c = chars[(size_t)i];
        c.codePoint = 0x10000u + (uint32_t)i;
        c.length = 0;
    }
    return chars;
}

void BM_PasteDifferentCharacters(benchmark::State& state)
{
    std::vector<ClipboardChar> chars = DifferentCharacters((int)state.range(0));
    PasteText text;
    for (auto _ : state) {
        FilterPasteText(chars.data(), (int)chars.size(), &text);
        benchmark::DoNotOptimize(text.leftOut.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PasteDifferentCharacters)->RangeMultiplier(4)->Range(512, 32768)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
