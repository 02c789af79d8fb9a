// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-check: inspects every formula line of stored .sem documents against
// their own worlds, without any window, for teachers who grade a class's
// files at once and for scripts. This file holds the command line and the
// help; the checking of one file is CheckSemFile (document/checker.cpp), and
// main is in quillo_check_main.cpp.
#include "tools/quillo_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fast_eval.h"
#include "core/world.h"
#include "document/checker.h"
#include "tools/grade.h"
#include "tools/grade_command.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document/user_report.h"
#include "worlds/find_world.h"

static const char HELP_TEXT[] =
    "Usage: quillo-check FILE...\n"
    "       quillo-check --timeout SECONDS FILE...\n"
    "       quillo-check [--timeout SECONDS] --find-world FILE [--output PATH [--force]]\n"
    "       quillo-check --explain FILE...\n"
    "Inspects every formula line of each Quillo document (.sem) against the\n"
    "document's own world, the way the program's inspection does, and prints\n"
    "one line per line that is not blank:\n"
    "\n"
    "  FILE:N: W S T           the line was inspected; W S T are 1 (yes) or 0 (no):\n"
    "                          well formed, sentence, true in the world\n"
    "  FILE:N: error: MESSAGE  the line was not inspected; MESSAGE says why\n"
    "\n"
    "A line whose inspection takes longer than 10 seconds, or than --timeout\n"
    "SECONDS (a number, decimals allowed), is not inspected and gets an error\n"
    "line; --timeout 0 sets no limit.\n"
    "\n"
    "N counts all formula lines of the file from 1, blank ones included. FILE\n"
    "is printed as given. Files are checked in the order given. A file that\n"
    "cannot be opened or is damaged is named on standard error and the others\n"
    "are still checked. Only regular files are read: a device, a FIFO, a\n"
    "socket or a folder is a file that cannot be opened.\n"
    "\n"
    "With --find-world, FILE's sentence lines (well formed, without free\n"
    "variables, whether or not their names are borne yet) are all to be true:\n"
    "the world nearest to FILE's own in which they are, with the fewest squares\n"
    "changed, is written with FILE's lines as a new document at PATH (default:\n"
    "FILE's name with -world before .sem, in FILE's folder), and one line says\n"
    "how many squares changed. Every name the sentences use is then borne by\n"
    "exactly one object, and no name by two. Other lines are ignored and named\n"
    "on standard error. When no world makes them all true, that is said and\n"
    "nothing is written. With --timeout (not 0), a search that takes longer\n"
    "is given up; without it the search has no limit. PATH is written only\n"
    "when no file of that name exists (--force replaces one), and only as a\n"
    "regular file: a folder or a FIFO is refused at once, and a link in a\n"
    "shared sticky folder is followed only when the kernel would follow it\n"
    "(its owner is you or the folder's owner).\n"
    "\n"
    "With --explain, nothing is evaluated: for each sentence line, after\n"
    "FILE:N: and the line, the fast evaluator's query plan, as a database\n"
    "prints one: \"rewritten:\" and the formula its rewritings made (bound\n"
    "variables renamed apart get a number: x1), then one \"plan:\" line per\n"
    "quantifier, indented as they nest: one value or a set over which variable\n"
    "(its vector variable), how its own variable is tried, which blocks are\n"
    "searched, and which parts are remembered (a memo, by the variables that\n"
    "key it; copies sharing one memo name the same number). Other lines get\n"
    "\"not a sentence\", \"not well formed\" or \"error: MESSAGE\".\n"
    "\n"
    "Exit status: 0 when every file was checked (with --find-world: the world\n"
    "was written), 1 with --find-world when no world makes every sentence line\n"
    "true, 2 when some file could not be read (or the command line was wrong,\n"
    "or the search was given up, or the world could not be written).\n"
    "\n"
    "Example:\n"
    "  $ quillo-check class3/kim.sem\n"
    "  class3/kim.sem:1: 1 1 1\n"
    "  class3/kim.sem:4: 1 1 0\n"
    "  $ quillo-check --find-world class3/kim.sem\n"
    "  class3/kim-world.sem: 2 squares changed\n"
    "  $ quillo-check --explain class3/kim.sem\n"
    "  class3/kim.sem:22: \u2200x (\uC6D0(x) \u2192 \u223C\uC0AC\uAC01\uD615(x))\n"
    "    rewritten: \u2200x (\u223C\uC6D0(x) \u2228 \u223C\uC0AC\uAC01\uD615(x))\n"
    "    plan: \u2200x: one value; its body as a set over x\n";

// The longest an inspection of one line may take unless --timeout says
// otherwise, so that a batch never stalls on one line.
constexpr int DEFAULT_LINE_TIMEOUT_MS = 10000;

// The evaluation's watch: stop once the line (or a world search) has taken
// timeoutMs, the longest --timeout allows, in milliseconds.
static EvaluationWatch TimeoutWatch(int timeoutMs)
{
    return EvaluationWatch{[timeoutMs](int elapsedMs) { return elapsedMs >= timeoutMs; }, nullptr};
}

// Reads SECONDS: 0 (no limit) or a number greater than 0 (decimals
// allowed) that fits in int milliseconds; 1 with *timeoutMs set, else 0.
static int ReadTimeout(const char* text, int* timeoutMs)
{
    char* end = nullptr;
    double seconds = strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(seconds) || seconds < 0 || seconds > 2000000)
        return 0;
    *timeoutMs = (int)std::ceil(seconds * 1000);
    return 1;
}

// Where --find-world writes by default: FILE's name with -world before
// .sem (or -world.sem added to a name without it), in FILE's folder.
static std::string DefaultWorldPath(const char* path)
{
    std::string name = path;
    size_t slash = name.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The name must be longer than the suffix within its own folder: "class3/kim.sem" has start 7
    // and size 14, more than 11, and gives "class3/kim-world.sem", while a file called just ".sem"
    // keeps its name and becomes ".sem-world.sem".
    if (name.size() > start + 4 && name.compare(name.size() - 4, 4, ".sem") == 0)
        return name.substr(0, name.size() - 4) + "-world.sem";
    return name + "-world.sem";
}

// Swapped in as the report sink around loading and saving, so that failures there are told by this
// command's own lines on err; the previous sink goes back right after each call.
static void DropReport(int, const char*) {}

// --find-world: loads FILE, hands its sentence lines to the world engine and
// writes the world found; timeoutMs 0: no limit. Returns the exit status.
static int FindWorldCommand(const char* path, const char* output, int force, int timeoutMs,
                            const EvaluationClock& clock, FILE* out, FILE* err)
{
    // Said before the search, which may take long, rather than after it;
    // the writer refuses a file made meanwhile all the same.
    struct stat existing;
    if (output != nullptr && !force && lstat(output, &existing) == 0) {
        fprintf(err, "quillo-check: %s: not written: the file exists (--force replaces it)\n", output);
        return 2;
    }
    ReportSink previous = SetReportSink(DropReport);
    World world;
    ClearGrid(world);
    int loaded = LoadSemFile(world, path) && LastSemLoadOutcome() == SEM_LOADED;
    SetReportSink(previous);
    if (!loaded) {
        if (LastSemLoadOutcome() == SEM_CANNOT_OPEN)
            fprintf(err, "quillo-check: %s: cannot open%s%s\n", path, LastSemLoadError() ? ": " : "",
                    LastSemLoadError() ? strerror(LastSemLoadError()) : ": not a regular file");
        else
            fprintf(err, "quillo-check: %s: damaged file, not a readable .sem document\n", path);
        return 2;
    }
    std::vector<WorldGoal> goals;
    for (int i = 0; i < FormulaLines.count; i++) {
        const char* line = FormulaLines.lines[i];
        if (IsSentenceLine(line))
            goals.push_back({line, 1});
        else if (line[strspn(line, " \t\r\n")] != 0)
            fprintf(err, "quillo-check: %s:%d: not a sentence, ignored\n", path, i + 1);
    }
    const EvaluationWatch watch = TimeoutWatch(timeoutMs);
    WorldSearchResult result;
    WorldSearchSettings settings;
    settings.clock = clock;
    switch (FindNearestWorld(world.cells, goals.data(), (int)goals.size(), timeoutMs > 0 ? &watch : nullptr,
                             &result, settings)) {
    case WORLD_FOUND: {
        break;
    }
    case WORLD_NONE: {
        fprintf(err, "quillo-check: %s: no world makes every sentence line true\n", path);
        return 1;
    }
    case WORLD_STOPPED: {
        fprintf(err, "quillo-check: %s: the search took longer than the time allowed\n", path);
        return 2;
    }
    case WORLD_TOO_LARGE: {
        fprintf(err, "quillo-check: %s: the sentences are too large to search\n", path);
        return 2;
    }
    default: {
        fprintf(err, "quillo-check: %s: the world search failed: %s\n", path, result.detail);
        return 2;
    }
    }
    // By the documents' safe writer: a regular file only, nothing waited
    // for, links followed only where the kernel follows them. PATH given
    // may name no file yet unless --force says to replace it; the default
    // name is this command's own and is written again on the next run.
    std::string target = output != nullptr ? output : DefaultWorldPath(path);
    std::vector<std::string> lines(FormulaLines.lines, FormulaLines.lines + FormulaLines.count);
    std::string bytes = SemDocumentBytes(lines, result.cells);
    SaveOptions options;
    options.keepExisting = output != nullptr && !force;
    if (!SaveBytesFile(target.c_str(), bytes.data(), bytes.size(), options)) {
        int error = LastSaveError();
        if (error == EEXIST)
            fprintf(err, "quillo-check: %s: not written: the file exists (--force replaces it)\n", target.c_str());
        else
            fprintf(err, "quillo-check: %s: cannot write: %s\n", target.c_str(), strerror(error));
        return 2;
    }
    fprintf(out, "%s: %d square%s changed\n", target.c_str(), result.changes, result.changes == 1 ? "" : "s");
    return 0;
}

int RunCheckCommand(int argc, char** argv, FILE* out, FILE* err, const EvaluationClock& clock)
{
    int first = 1, timed = 0;
    int timeoutMs = DEFAULT_LINE_TIMEOUT_MS; // --timeout's, 0 for no limit
    if (argc > 1 && strcmp(argv[1], "--help") == 0) {
        fputs(HELP_TEXT, out);
        fputs(GRADE_HELP_TEXT, out);
        return 0;
    }
    if (IsGradeCommand(argc, argv))
        return RunGradeCommand(argc, argv, out, err, clock);
    if (first < argc && strcmp(argv[first], "--timeout") == 0) {
        if (first + 1 >= argc || !ReadTimeout(argv[first + 1], &timeoutMs)) {
            fputs("quillo-check: --timeout needs a number of seconds (0 for no limit)\n"
                  "Try 'quillo-check --help'.\n", err);
            return 2;
        }
        timed = timeoutMs > 0;
        first += 2;
    }
    if (first < argc && strcmp(argv[first], "--find-world") == 0) {
        const char* output = nullptr;
        int force = 0, wrong = first + 1 >= argc;
        for (int i = first + 2; i < argc && !wrong; i++) {
            if (strcmp(argv[i], "--output") == 0 && output == nullptr && i + 1 < argc && argv[i + 1][0] != 0)
                output = argv[++i];
            else if (strcmp(argv[i], "--force") == 0 && !force)
                force = 1;
            else
                wrong = 1;
        }
        if (wrong || (force && output == nullptr)) {
            fputs("Usage: quillo-check [--timeout SECONDS] --find-world FILE [--output PATH [--force]]\n"
                  "Try 'quillo-check --help'.\n", err);
            return 2;
        }
        int status = FindWorldCommand(argv[first + 1], output, force, timed ? timeoutMs : 0, clock, out, err);
        if (fflush(out) != 0) {
            fputs("quillo-check: cannot write the results\n", err);
            return 2;
        }
        return status;
    }
    if (first < argc && strcmp(argv[first], "--explain") == 0) {
        if (first + 1 >= argc) {
            fputs("Usage: quillo-check --explain FILE...\nTry 'quillo-check --help'.\n", err);
            return 2;
        }
        int status = 0;
        EvalContext ctx;
        ctx.clock = clock;
        for (int i = first + 1; i < argc; i++)
            if (!ExplainSemFile(ctx, argv[i], out, err))
                status = 2;
        if (fflush(out) != 0) {
            fputs("quillo-check: cannot write the results\n", err);
            return 2;
        }
        return status;
    }
    if (first < argc && strcmp(argv[first], "--") == 0)
        first++;
    else if (first < argc && argv[first][0] == '-' && argv[first][1] != 0) {
        fprintf(err, "quillo-check: unknown option %s\nTry 'quillo-check --help'.\n", argv[first]);
        return 2;
    }
    if (first >= argc) {
        fputs("Usage: quillo-check FILE...\nTry 'quillo-check --help'.\n", err);
        return 2;
    }
    // Every line is timed unless --timeout 0 said otherwise.
    EvalContext ctx;
    ctx.clock = clock;
    if (timeoutMs > 0)
        ctx.watch = TimeoutWatch(timeoutMs);
    int status = 0;
    for (int i = first; i < argc; i++)
        if (!CheckSemFile(ctx, argv[i], out, err))
            status = 2;
    if (fflush(out) != 0) {
        fputs("quillo-check: cannot write the results\n", err);
        return 2;
    }
    return status;
}
