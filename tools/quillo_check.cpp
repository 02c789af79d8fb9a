// quillo-check: inspects every formula line of stored .sem documents against
// their own worlds, without any window, for teachers who grade a class's
// files at once and for scripts. This file holds the command line and the
// help; the checking of one file is CheckSemFile (document/checker.cpp), and
// main is in quillo_check_main.cpp.
#include "tools/quillo_check.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/fast_eval.h"
#include "document/checker.h"

static const char HELP_TEXT[] =
    "Usage: quillo-check FILE...\n"
    "       quillo-check --timeout SECONDS FILE...\n"
    "Inspects every formula line of each Quillo document (.sem) against the\n"
    "document's own world, the way the program's inspection does, and prints\n"
    "one line per line that is not blank:\n"
    "\n"
    "  FILE:N: W S T           the line was inspected; W S T are 1 (yes) or 0 (no):\n"
    "                          well formed, sentence, true in the world\n"
    "  FILE:N: error: MESSAGE  the line was not inspected; MESSAGE says why\n"
    "\n"
    "With --timeout SECONDS, a line whose inspection takes longer than that\n"
    "(a number, decimals allowed) is not inspected and gets an error line.\n"
    "\n"
    "N counts all formula lines of the file from 1, blank ones included. FILE\n"
    "is printed as given. Files are checked in the order given. A file that\n"
    "cannot be opened or is damaged is named on standard error and the others\n"
    "are still checked. Only regular files are read: a device, a FIFO, a\n"
    "socket or a folder is a file that cannot be opened.\n"
    "\n"
    "Exit status: 0 when every file was checked, 2 when some file could not be\n"
    "read (or the command line was wrong).\n"
    "\n"
    "Example:\n"
    "  $ quillo-check class3/kim.sem\n"
    "  class3/kim.sem:1: 1 1 1\n"
    "  class3/kim.sem:4: 1 1 0\n";

// --timeout: the longest an inspection of one line may take, in milliseconds;
// 0 for no limit.
static int TimeoutMs = 0;

// The evaluation's watch: stop once the line has taken TimeoutMs.
static int PollTimeout(int elapsedMs)
{
    return elapsedMs >= TimeoutMs;
}

// Reads SECONDS: a number greater than 0 (decimals allowed) that fits in
// int milliseconds; 1 with TimeoutMs set, else 0.
static int ReadTimeout(const char* text)
{
    char* end = nullptr;
    double seconds = strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(seconds) || seconds <= 0 || seconds > 2000000)
        return 0;
    TimeoutMs = (int)std::ceil(seconds * 1000);
    return 1;
}

int RunCheckCommand(int argc, char** argv, FILE* out, FILE* err)
{
    int first = 1, timed = 0;
    if (argc > 1 && strcmp(argv[1], "--help") == 0) {
        fputs(HELP_TEXT, out);
        return 0;
    }
    if (first < argc && strcmp(argv[first], "--timeout") == 0) {
        if (first + 1 >= argc || !ReadTimeout(argv[first + 1])) {
            fputs("quillo-check: --timeout needs a number of seconds greater than 0\n"
                  "Try 'quillo-check --help'.\n", err);
            return 2;
        }
        timed = 1;
        first += 2;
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
    static const EvaluationWatch WATCH = {PollTimeout, nullptr};
    EvaluationWatch previous = {nullptr, nullptr};
    if (timed)
        previous = SetEvaluationWatch(&WATCH);
    int status = 0;
    for (int i = first; i < argc; i++)
        if (!CheckSemFile(argv[i], out, err))
            status = 2;
    if (timed)
        SetEvaluationWatch(&previous);
    if (fflush(out) != 0) {
        fputs("quillo-check: cannot write the results\n", err);
        return 2;
    }
    return status;
}
