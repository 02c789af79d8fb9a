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

#include "bench/class_documents.h"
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

// The grading command line on the folder's class/, the report to /dev/null.
int Grade(const bench::TemporaryFolder& folder, std::vector<std::string> arguments)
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
    bench::TemporaryFolder folder("quillo-bench-grade");
    std::filesystem::create_directory(folder.path / "class");
    // The key: the lines less the refusal (a key's sentence must be
    // inspectable in the key's world); its open and ill-formed lines are
    // not graded.
    std::vector<std::string> key;
    for (int i = 0; i < LINES_PER_DOCUMENT; i++)
        if (i % bench::CLASS_LINE_KINDS != bench::CLASS_REFUSAL)
            key.push_back(bench::CLASS_LINES[i % bench::CLASS_LINE_KINDS]);
    bench::WriteClassDocument((folder.path / "key.sem").string(), key);
    for (int d = 0; d < DOCUMENTS; d++) {
        std::vector<std::string> lines;
        for (int i = 0; i < LINES_PER_DOCUMENT; i++)
            lines.push_back(bench::CLASS_LINES[(d + i) % bench::CLASS_LINE_KINDS]);
        bench::WriteClassDocument((folder.path / "class" / ("student" + std::to_string(d) + ".sem")).string(), lines);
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
    bench::TemporaryFolder folder("quillo-bench-grade");
    std::filesystem::create_directory(folder.path / "class");
    std::vector<std::string> key;
    for (int i = 0; i < TRANSLATED_LINES; i++)
        key.push_back(Cp949(TRANSLATIONS[i % TRANSLATION_KINDS][0]));
    bench::WriteClassDocument((folder.path / "key.sem").string(), key);
    for (int s = 0; s < STUDENTS; s++) {
        std::vector<std::string> lines;
        for (int i = 0; i < TRANSLATED_LINES; i++)
            lines.push_back(Cp949(TRANSLATIONS[i % TRANSLATION_KINDS][1 + (s + i) % 2]));
        bench::WriteClassDocument((folder.path / "class" / ("student" + std::to_string(s) + ".sem")).string(), lines);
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
