// SPDX-License-Identifier: GPL-3.0-or-later
// How long grading a class takes, the whole command line as a teacher runs
// it on a folder (listing, loading, grading, the report to /dev/null and
// the CSV table written):
//   --all-true and --key KEY.sem --world on 1,000 documents of 50 lines;
//   --key KEY.sem --translation on 30 students of 20 lines, sentences of up
//   to 3 nested quantifiers, about half of them saying what the key says in
//   other words and half saying something else, each student in a world of
//   their own; nearly every pair of key line and student line is distinct.
// The documents are made in a temporary folder before the timing starts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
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
    arguments.insert(arguments.end(), {"--csv", (folder.path / "class.csv").string(), "--force", (folder.path / "class").string()});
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

// Key lines of up to 3 nested quantifiers, each with lines a class writes
// for it: first the ones that say the same in other words (the key's own
// line among them), then wrong ones (a quantifier swapped, a negation
// dropped, → for ∧, arguments swapped, the wrong direction).
struct Translation {
    const char* key;
    std::vector<const char*> same;
    std::vector<const char*> wrong;
};

const Translation TRANSLATIONS[] = {
    {"∀x (원(x) → 크다(x))",
     {"∀x (원(x) → 크다(x))", "∼∃x (원(x) ∧ ∼크다(x))", "∀x (∼크다(x) → ∼원(x))", "∀x (∼원(x) ∨ 크다(x))"},
     {"∀x (크다(x) → 원(x))", "∀x (원(x) ∧ 크다(x))", "∃x (원(x) → 크다(x))", "∀x (원(x) → ∼크다(x))"}},
    {"∃x ∃y (사각형(x) ∧ 더크다(x, y))",
     {"∃y ∃x (더작다(y, x) ∧ 사각형(x))", "∃x (사각형(x) ∧ ∃y 더크다(x, y))", "∼∀x ∀y (사각형(x) → ∼더크다(x, y))"},
     {"∃x ∃y (사각형(x) ∧ 더크다(y, x))", "∃x ∀y (사각형(x) ∧ 더크다(x, y))", "∃x ∃y (사각형(x) → 더크다(x, y))"}},
    {"∀x ∃y (삼각형(x) → 왼쪽(y, x))",
     {"∀x (삼각형(x) → ∃y 오른쪽(x, y))", "∼∃x (삼각형(x) ∧ ∀y ∼왼쪽(y, x))", "∀x (∼삼각형(x) ∨ ∃y 왼쪽(y, x))"},
     {"∀x ∃y (삼각형(x) → 왼쪽(x, y))", "∃y ∀x (삼각형(x) → 왼쪽(y, x))", "∀x ∃y (삼각형(x) ∧ 왼쪽(y, x))"}},
    {"∀x ∀y ∀z (가운데(x, y, z) → 가운데(x, z, y))",
     {"∀x ∀y ∀z (가운데(x, y, z) → 가운데(x, z, y))", "∀x ∀z ∀y (가운데(x, y, z) → 가운데(x, z, y))",
      "∼∃x ∃y ∃z (가운데(x, y, z) ∧ ∼가운데(x, z, y))"},
     {"∀x ∀y ∀z (가운데(x, y, z) → 왼쪽(y, z))", "∀x ∀y ∀z (가운데(x, y, z) → 가운데(y, x, z))",
      "∃x ∃y ∃z 가운데(x, y, z)"}},
    {"∼∃x (작다(x) ∧ ∀y 더작다(y, x))",
     {"∀x (작다(x) → ∃y ∼더작다(y, x))", "∀x (작다(x) → ∼∀y 더작다(y, x))", "∼∃x ∀y (작다(x) ∧ 더작다(y, x))"},
     {"∃x (작다(x) ∧ ∀y 더작다(y, x))", "∼∃x (작다(x) ∧ ∃y 더작다(y, x))", "∼∃x (작다(x) → ∀y 더작다(y, x))"}},
    {"(원(a) ∨ 사각형(b))",
     {"(원(a) ∨ 사각형(b))", "∼(∼원(a) ∧ ∼사각형(b))", "(∼원(a) → 사각형(b))", "(사각형(b) ∨ 원(a))"},
     {"(원(a) ∧ 사각형(b))", "(원(a) → 사각형(b))", "(원(b) ∨ 사각형(a))"}},
    {"∃x ∀y (x ＝ y ∨ 앞(x, y))",
     {"∃x ∀y (∼앞(x, y) → x ＝ y)", "∃x ∀y (앞(x, y) ∨ x ＝ y)", "∼∀x ∃y (x ≠ y ∧ ∼앞(x, y))"},
     {"∀y ∃x (x ＝ y ∨ 앞(x, y))", "∃x ∀y (x ＝ y ∧ 앞(x, y))", "∃x ∀y (x ＝ y ∨ 앞(y, x))"}},
    {"∀x ∀y (더크다(x, y) → ∼더크다(y, x))",
     {"∀x ∀y ∼(더크다(x, y) ∧ 더크다(y, x))", "∀y ∀x (더크다(y, x) → ∼더작다(y, x))", "∼∃x ∃y (더크다(x, y) ∧ 더크다(y, x))"},
     {"∀x ∀y (더크다(x, y) → 더작다(x, y))", "∀x ∀y (더크다(x, y) → 더크다(y, x))", "∃x ∃y (더크다(x, y) ∧ ∼더크다(y, x))"}},
    {"∃x (중간(x) ∧ ∃y (뒤(y, x) ∧ 원(y)))",
     {"∃y (원(y) ∧ ∃x (중간(x) ∧ 앞(x, y)))", "∃x ∃y (중간(x) ∧ (뒤(y, x) ∧ 원(y)))", "∼∀x (중간(x) → ∀y (뒤(y, x) → ∼원(y)))"},
     {"∃x (중간(x) ∧ ∃y (뒤(x, y) ∧ 원(y)))", "∃x (중간(x) ∧ ∀y (뒤(y, x) ∧ 원(y)))", "∃x (중간(x) → ∃y (뒤(y, x) ∧ 원(y)))"}},
    {"∀x (사각형(x) ↔ ∼(원(x) ∨ 삼각형(x)))",
     {"∀x (사각형(x) ↔ (∼원(x) ∧ ∼삼각형(x)))", "∀x (∼사각형(x) ↔ (원(x) ∨ 삼각형(x)))", "∼∃x (사각형(x) ↔ (원(x) ∨ 삼각형(x)))"},
     {"∀x (사각형(x) → ∼원(x))", "∀x (사각형(x) ↔ (원(x) ∨ 삼각형(x)))", "∀x (사각형(x) ↔ ∼(원(x) ∧ 삼각형(x)))"}},
    {"∀x (삼각형(x) → ∃y (사각형(y) ∧ 더크다(y, x)))",
     {"∼∃x (삼각형(x) ∧ ∀y (사각형(y) → ∼더크다(y, x)))", "∀x ∃y (삼각형(x) → (사각형(y) ∧ 더작다(x, y)))"},
     {"∀x (삼각형(x) ∧ ∃y (사각형(y) ∧ 더크다(y, x)))", "∃y ∀x (삼각형(x) → (사각형(y) ∧ 더크다(y, x)))",
      "∀x (삼각형(x) → ∃y (사각형(y) → 더크다(y, x)))"}},
    {"∃x (원(x) ∧ ∀y (사각형(y) → 왼쪽(x, y)))",
     {"∃x (원(x) ∧ ∼∃y (사각형(y) ∧ ∼왼쪽(x, y)))", "∃x ∀y (원(x) ∧ (사각형(y) → 오른쪽(y, x)))"},
     {"∀y ∃x (원(x) ∧ (사각형(y) → 왼쪽(x, y)))", "∃x (원(x) ∧ ∀y (사각형(y) ∧ 왼쪽(x, y)))", "∃x (원(x) ∧ ∀y (사각형(y) → 왼쪽(y, x)))"}},
    {"∀x ∀y ((원(x) ∧ 원(y)) → ∼더크다(x, y))",
     {"∀x (원(x) → ∀y (원(y) → ∼더크다(x, y)))", "∼∃x ∃y (원(x) ∧ (원(y) ∧ 더크다(x, y)))",
      "∀x ∀y ((원(y) ∧ 원(x)) → ∼더작다(y, x))"},
     {"∀x ∀y ((원(x) ∨ 원(y)) → ∼더크다(x, y))", "∀x ∀y ((원(x) ∧ 원(y)) ∧ ∼더크다(x, y))",
      "∀x ∃y ((원(x) ∧ 원(y)) → ∼더크다(x, y))"}},
    {"∃x ∃y (x ≠ y ∧ (크다(x) ∧ 크다(y)))",
     {"∃y ∃x (y ≠ x ∧ (크다(y) ∧ 크다(x)))", "∼∀x ∀y ((크다(x) ∧ 크다(y)) → x ＝ y)"},
     {"∃x ∃y (크다(x) ∧ 크다(y))", "∀x ∀y (x ≠ y → (크다(x) ∧ 크다(y)))", "∃x ∃y (x ＝ y ∧ (크다(x) ∧ 크다(y)))"}},
    {"∀x (작다(x) → ∃y ∃z 가운데(x, y, z))",
     {"∀x ∃y ∃z (작다(x) → 가운데(x, y, z))", "∼∃x (작다(x) ∧ ∀y ∀z ∼가운데(x, y, z))"},
     {"∀x (작다(x) → ∃y ∃z 가운데(y, x, z))", "∃y ∃z ∀x (작다(x) → 가운데(x, y, z))", "∀x (작다(x) ∧ ∃y ∃z 가운데(x, y, z))"}},
    {"∀x (원(x) → ∀y (사각형(y) → 더크다(x, y)))",
     {"∀x ∀y ((원(x) ∧ 사각형(y)) → 더크다(x, y))", "∀y ∀x (사각형(y) → (원(x) → 더작다(y, x)))",
      "∼∃x ∃y (원(x) ∧ (사각형(y) ∧ ∼더크다(x, y)))"},
     {"∀x (원(x) → ∃y (사각형(y) ∧ 더크다(x, y)))", "∀x ∀y ((원(x) ∨ 사각형(y)) → 더크다(x, y))",
      "∀x (원(x) → ∀y (사각형(y) → 더크다(y, x)))"}},
    {"∃x (삼각형(x) ∧ ∼∃y (y ≠ x ∧ 삼각형(y)))",
     {"∃x (삼각형(x) ∧ ∀y (삼각형(y) → y ＝ x))", "∃x ∀y (삼각형(y) ↔ y ＝ x)"},
     {"∃x (삼각형(x) ∧ ∃y (y ≠ x ∧ 삼각형(y)))", "∃x (삼각형(x) ∧ ∀y (삼각형(y) ∧ y ＝ x))", "∀x (삼각형(x) → ∀y (삼각형(y) → y ＝ x))"}},
    {"(크다(a) → ∀x (더작다(x, a) ∨ x ＝ a))",
     {"(∼크다(a) ∨ ∀x (x ＝ a ∨ 더작다(x, a)))", "∀x (크다(a) → (더작다(x, a) ∨ x ＝ a))"},
     {"(크다(a) ∧ ∀x (더작다(x, a) ∨ x ＝ a))", "(크다(a) → ∀x (더작다(a, x) ∨ x ＝ a))", "(크다(a) → ∃x (더작다(x, a) ∨ x ＝ a))"}},
    {"∀x ∀y (왼쪽(x, y) → ∃z (가운데(z, x, y) ∨ 작다(z)))",
     {"∀x ∀y ∃z (왼쪽(x, y) → (가운데(z, x, y) ∨ 작다(z)))", "∼∃x ∃y (왼쪽(x, y) ∧ ∀z (∼가운데(z, x, y) ∧ ∼작다(z)))"},
     {"∀x ∀y (왼쪽(x, y) → ∃z (가운데(z, x, y) ∧ 작다(z)))", "∀x ∀y (왼쪽(x, y) → ∀z (가운데(z, x, y) ∨ 작다(z)))",
      "∀x ∀y ∃z (왼쪽(x, y) ∧ (가운데(z, x, y) ∨ 작다(z)))"}},
    {"∃x ∀y ∀z ((원(y) ∧ 원(z)) → (y ＝ z ∨ x ≠ y))",
     {"∃x ∀y ∀z ((원(y) ∧ 원(z)) → (x ＝ y → y ＝ z))", "∃x ∀z ∀y ((원(z) ∧ 원(y)) → (y ≠ x ∨ z ＝ y))"},
     {"∀x ∀y ∀z ((원(y) ∧ 원(z)) → (y ＝ z ∨ x ≠ y))", "∃x ∀y ∀z ((원(y) ∨ 원(z)) → (y ＝ z ∨ x ≠ y))",
      "∃x ∀y ∀z ((원(y) ∧ 원(z)) → (y ＝ z ∧ x ≠ y))"}},
};
constexpr int TRANSLATION_KINDS = sizeof TRANSLATIONS / sizeof TRANSLATIONS[0];
constexpr int STUDENTS = 30;
constexpr int TRANSLATED_LINES = 20;

// The line with its variables renamed as a student may name them: x, y
// and z become three of x, y, z, u, v and w (the same sentence in other
// letters, a pair of its own for the engine).
std::string WithVariables(std::string line, const char letters[3])
{
    for (char& c : line)
        c = c == 'x' ? letters[0] : c == 'y' ? letters[1] : c == 'z' ? letters[2] : c;
    return line;
}

// Student s's board: 6 to 13 objects on squares, kinds and the names a and
// b drawn from s (every student built a world of their own).
std::vector<std::array<int, 3>> StudentObjects(unsigned s)
{
    std::mt19937 random(1000 + s);
    std::vector<int> squares(64);
    for (int i = 0; i < 64; i++)
        squares[(size_t)i] = i;
    std::shuffle(squares.begin(), squares.end(), random);
    std::vector<std::array<int, 3>> objects;
    int count = 6 + (int)(random() % 8);
    for (int i = 0; i < count; i++)
        objects.push_back({squares[(size_t)i], 1 + (int)(random() % 9), i < 2 ? i + 1 : 0});
    return objects;
}

// 30 students of 20 lines: for line i student s writes one of the lines of
// key i's table (about half of them say the same), most of them in
// variables of their own, so that nearly every pair is one of its own.
void BM_GradeTranslation(benchmark::State& state)
{
    static const char* const LETTERS[] = {"xyz", "yxz", "xzy", "uvw", "zyx", "vwu", "xyw", "wzu", "uxy", "yzx"};
    bench::TemporaryFolder folder("quillo-bench-grade");
    std::filesystem::create_directory(folder.path / "class");
    std::vector<std::string> key;
    for (int i = 0; i < TRANSLATED_LINES; i++)
        key.push_back(Cp949(TRANSLATIONS[i % TRANSLATION_KINDS].key));
    bench::WriteClassDocument((folder.path / "key.sem").string(), key);
    std::set<std::pair<int, std::string>> pairs;
    for (unsigned s = 0; s < STUDENTS; s++) {
        std::mt19937 random(s);
        std::vector<std::string> lines;
        for (int i = 0; i < TRANSLATED_LINES; i++) {
            const Translation& t = TRANSLATIONS[i % TRANSLATION_KINDS];
            const std::vector<const char*>& choices = random() % 2 ? t.same : t.wrong;
            std::string line = WithVariables(choices[random() % choices.size()], LETTERS[random() % 10]);
            pairs.insert({i, line});
            lines.push_back(Cp949(line.c_str()));
        }
        bench::WriteClassDocument((folder.path / "class" / ("student" + std::to_string(s) + ".sem")).string(),
                                  lines, StudentObjects(s));
    }
    std::vector<std::string> arguments = {"--translation", "--key", (folder.path / "key.sem").string(),
                                          "--worlds", folder.path.string()};
    for (auto _ : state)
        benchmark::DoNotOptimize(Grade(folder, arguments));
    state.counters["pairs/s"] =
        benchmark::Counter((double)state.iterations() * STUDENTS * TRANSLATED_LINES, benchmark::Counter::kIsRate);
    state.counters["distinct"] = (double)pairs.size();
}
BENCHMARK(BM_GradeTranslation)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
