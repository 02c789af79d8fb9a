// How long grading a class takes, the whole command line as a teacher runs
// it on a folder (listing, loading, grading, the report to /dev/null and
// the CSV table written):
//   --all-true and --key KEY.sem --world on 1,000 documents of 50 lines;
//   --key KEY.sem --translation on 30 students of 20 lines, sentences of up
//   to 3 nested quantifiers, half of them saying what the key says in other
//   words and half saying something else (each a search of the world engine).
// The documents are made in a temporary folder before the timing starts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/system_text.h"
#include "tools/grade_command.h"

namespace {

// UTF-8 to the program's cp949.
std::string Cp949(const char* utf8)
{
    char out[2048];
    PathToDisplayText(utf8, out, (int)sizeof out);
    return out;
}

// Lines a class writes: sentences true and false, open and ill-formed
// lines, nested quantifiers, and one refusal (a name no object bears).
const char* const LINES[] = {
    "원(a)", "더크다(a, b)", "(원(a) ∧ 사각형(b))", "∀x (원(x) → ∼사각형(x))", "∀x ∃y ∃z 가운데(x, y, z)",
    "∃x ∀y ∼더작다(y, x)", "(왼쪽(x, a) ∧ 크다(y))", "원(a", "원(c9)", "∀x ∀y (앞(x, y) ↔ 뒤(y, x))",
};
constexpr int LINE_KINDS = sizeof LINES / sizeof LINES[0];

// 14 objects, some named a..e, c0 and c1: {CellIndex, kind, label}.
const int OBJECTS[][3] = {
    {9, 1, 1}, {34, 6, 2}, {53, 8, 3}, {22, 7, 4}, {36, 2, 5}, {56, 5, 6}, {7, 9, 7},
    {27, 4, 0}, {46, 3, 0}, {2, 5, 0}, {49, 3, 0}, {63, 1, 0}, {16, 8, 0}, {43, 9, 0},
};

void WriteDocument(const std::string& path, const std::vector<std::string>& lines)
{
    FILE* file = fopen(path.c_str(), "wb");
    fputs("** Editing this file is not recommended. **\r\n", file);
    for (const std::string& line : lines)
        fprintf(file, "%s\r\n", line.c_str());
    fputs("**\r\n", file);
    int cells[64][2] = {};
    for (const auto& object : OBJECTS) {
        cells[object[0]][0] = object[1];
        cells[object[0]][1] = object[2];
    }
    for (const auto& cell : cells)
        fprintf(file, " %2d %2d\r\n", cell[0], cell[1]);
    fclose(file);
}

struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder()
    {
        char name[] = "/tmp/quillo-bench-grade-XXXXXX";
        path = mkdtemp(name);
        std::filesystem::create_directory(path / "class");
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
};

// The grading command line on the folder's class/, the report to /dev/null.
int Grade(const TemporaryFolder& folder, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quillo-check");
    arguments.insert(arguments.end(), {"--csv", (folder.path / "class.csv").string(), (folder.path / "class").string()});
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    FILE* sink = fopen("/dev/null", "w");
    int status = RunGradeCommand((int)arguments.size(), argv.data(), sink, sink);
    fclose(sink);
    return status;
}

constexpr int DOCUMENTS = 1000;
constexpr int LINES_PER_DOCUMENT = 50;

void BM_GradeClass(benchmark::State& state, const char* mode)
{
    TemporaryFolder folder;
    // The key: the lines less the refusal (a key's sentence must be
    // inspectable in the key's world); its open and ill-formed lines are
    // not graded.
    std::vector<std::string> key;
    for (int i = 0; i < LINES_PER_DOCUMENT; i++)
        if (i % LINE_KINDS != 8)
            key.push_back(Cp949(LINES[i % LINE_KINDS]));
    WriteDocument((folder.path / "key.sem").string(), key);
    for (int d = 0; d < DOCUMENTS; d++) {
        std::vector<std::string> lines;
        for (int i = 0; i < LINES_PER_DOCUMENT; i++)
            lines.push_back(Cp949(LINES[(d + i) % LINE_KINDS]));
        WriteDocument((folder.path / "class" / ("student" + std::to_string(d) + ".sem")).string(), lines);
    }
    std::vector<std::string> arguments = {mode};
    if (std::string(mode) == "--world")
        arguments.insert(arguments.end(), {"--key", (folder.path / "key.sem").string()});
    for (auto _ : state)
        benchmark::DoNotOptimize(Grade(folder, arguments));
    state.counters["files/s"] = benchmark::Counter((double)state.iterations() * DOCUMENTS, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_GradeClass, all_true, "--all-true")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GradeClass, world, "--world")->Unit(benchmark::kMillisecond);

// Key lines of up to 3 nested quantifiers, each with a line that says the
// same in other words and one that says something else.
const char* const TRANSLATIONS[][3] = {
    {"∀x (원(x) → 크다(x))", "∼∃x (원(x) ∧ ∼크다(x))", "∀x (크다(x) → 원(x))"},
    {"∃x ∃y (사각형(x) ∧ 더크다(x, y))", "∃y ∃x (더작다(y, x) ∧ 사각형(x))", "∃x ∃y (사각형(x) ∧ 더크다(y, x))"},
    {"∀x ∃y (삼각형(x) → 왼쪽(y, x))", "∀x (삼각형(x) → ∃y 오른쪽(x, y))", "∀x ∃y (삼각형(x) → 왼쪽(x, y))"},
    {"∀x ∀y ∀z (가운데(x, y, z) → 가운데(x, z, y))", "∀x ∀z ∀y (가운데(x, y, z) → 가운데(x, z, y))",
     "∀x ∀y ∀z (가운데(x, y, z) → 왼쪽(y, z))"},
    {"∼∃x (작다(x) ∧ ∀y 더작다(y, x))", "∀x (작다(x) → ∃y ∼더작다(y, x))", "∃x (작다(x) ∧ ∀y 더작다(y, x))"},
    {"(원(a) ∨ 사각형(b))", "∼(∼원(a) ∧ ∼사각형(b))", "(원(a) ∧ 사각형(b))"},
    {"∃x ∀y (x ＝ y ∨ 앞(x, y))", "∃x ∀y (∼앞(x, y) → x ＝ y)", "∀y ∃x (x ＝ y ∨ 앞(x, y))"},
    {"∀x ∀y (더크다(x, y) → ∼더크다(y, x))", "∀x ∀y ∼(더크다(x, y) ∧ 더크다(y, x))", "∀x ∀y (더크다(x, y) → 더작다(x, y))"},
    {"∃x (중간(x) ∧ ∃y (뒤(y, x) ∧ 원(y)))", "∃y (원(y) ∧ ∃x (중간(x) ∧ 앞(x, y)))", "∃x (중간(x) ∧ ∃y (뒤(x, y) ∧ 원(y)))"},
    {"∀x (사각형(x) ↔ ∼(원(x) ∨ 삼각형(x)))", "∀x (사각형(x) ↔ (∼원(x) ∧ ∼삼각형(x)))", "∀x (사각형(x) → ∼원(x))"},
};
constexpr int TRANSLATION_KINDS = sizeof TRANSLATIONS / sizeof TRANSLATIONS[0];
constexpr int STUDENTS = 30;
constexpr int TRANSLATED_LINES = 20;

void BM_GradeTranslation(benchmark::State& state)
{
    TemporaryFolder folder;
    std::vector<std::string> key;
    for (int i = 0; i < TRANSLATED_LINES; i++)
        key.push_back(Cp949(TRANSLATIONS[i % TRANSLATION_KINDS][0]));
    WriteDocument((folder.path / "key.sem").string(), key);
    for (int s = 0; s < STUDENTS; s++) {
        std::vector<std::string> lines;
        for (int i = 0; i < TRANSLATED_LINES; i++)
            lines.push_back(Cp949(TRANSLATIONS[i % TRANSLATION_KINDS][1 + (s + i) % 2]));
        WriteDocument((folder.path / "class" / ("student" + std::to_string(s) + ".sem")).string(), lines);
    }
    std::vector<std::string> arguments = {"--translation", "--key", (folder.path / "key.sem").string(),
                                          "--worlds", folder.path.string()};
    for (auto _ : state)
        benchmark::DoNotOptimize(Grade(folder, arguments));
    state.counters["pairs/s"] =
        benchmark::Counter((double)state.iterations() * STUDENTS * TRANSLATED_LINES, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GradeTranslation)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
