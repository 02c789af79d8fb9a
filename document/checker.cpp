// SPDX-License-Identifier: GPL-3.0-or-later
// The checker's work on one file: load it, inspect each line, print what the
// inspection said. Argument handling and help live in tools/quillo_check.cpp.
//
// While a file is checked a report sink of our own is installed, in the
// context and for MyError: it keeps the first report of the line being
// inspected (the reason it was not inspected) and drops the rest, among them
// the reader's damaged-file report, which LastSemLoadOutcome tells apart.
#include "document/checker.h"

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "text/cp949.h"
#include "core/inspect.h"
#include "document/user_report.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document/system_text.h"

static struct {
    int reported;                     // 1 once the line at hand has a report
    char text[MYERROR_BUFFER_SIZE];   // that report, cp949
} Captured;

void CaptureFirstReport(int, const char* text)
{
    if (Captured.reported)
        return;
    Captured.reported = 1;
    snprintf(Captured.text, sizeof Captured.text, "%s", text);
}

void ClearCapturedReport()
{
    Captured.reported = 0;
    Captured.text[0] = 0;
}

const char* CapturedReport() { return Captured.text; }

int IsBlankLine(const char* text)
{
    for (; *text; text++)
        if (!IsSpaceByte((unsigned char)*text))
            return 0;
    return 1;
}

// UTF-8 has the code page's white-space bytes, and no byte of a longer
// sequence is one, so the trimming may work on the converted text.
void ReportAsOneLine(const char* report, char* out, int capacity)
{
    char flat[MYERROR_BUFFER_SIZE];
    int n = 0;
    for (const char* p = report; *p && n < (int)sizeof flat - 1; p++) {
        if (*p == '\r' && p[1] == '\n')
            continue;
        flat[n++] = (*p == '\r' || *p == '\n') ? ' ' : *p;
    }
    flat[n] = 0;
    int length = Cp949ToUtf8(flat, out, capacity);
    while (length > 0 && IsSpaceByte((unsigned char)out[length - 1]))
        out[--length] = 0;
    int start = 0;
    while (IsSpaceByte((unsigned char)out[start]))
        start++;
    memmove(out, out + start, (size_t)(length - start) + 1);
}

static void CheckLine(EvalContext& ctx, const char* path, int number, const char* text, FILE* out)
{
    InspectionResult result = {0, 0, 0};
    ClearCapturedReport();
    if (InspectLine(ctx, text, &result)) {
        fprintf(out, "%s:%d: %d %d %d\n", path, number, result.wellFormed, result.sentence, result.isTrue);
        return;
    }
    char message[MYERROR_BUFFER_SIZE * 2];
    ReportAsOneLine(Captured.text, message, (int)sizeof message);
    fprintf(out, "%s:%d: error: %s\n", path, number, message[0] ? message : "not inspected");
}

// Writes the cp949 text of ExplainFastSemVal in UTF-8, two spaces before
// each line.
static void WritePlan(const std::string& plan, FILE* out)
{
    size_t start = 0;
    while (start < plan.size()) {
        size_t end = plan.find('\n', start);
        if (end == std::string::npos)
            end = plan.size();
        std::string line = plan.substr(start, end - start);
        std::vector<char> utf8(line.size() * 3 / 2 + 8);
        Cp949ToUtf8(line.c_str(), utf8.data(), (int)utf8.size());
        fprintf(out, "  %s\n", utf8.data());
        start = end + 1;
    }
}

static void ExplainOneLine(EvalContext& ctx, const char* path, int number, const char* text, FILE* out)
{
    InspectionResult result = {0, 0, 0};
    std::string plan;
    ClearCapturedReport();
    if (!ExplainLine(ctx, text, &result, &plan)) {
        char message[MYERROR_BUFFER_SIZE * 2];
        ReportAsOneLine(Captured.text, message, (int)sizeof message);
        fprintf(out, "%s:%d: error: %s\n", path, number, message[0] ? message : "not read");
        return;
    }
    if (!result.sentence) {
        fprintf(out, "%s:%d: %s\n", path, number, result.wellFormed ? "not a sentence" : "not well formed");
        return;
    }
    std::vector<char> shown(strlen(text) * 3 / 2 + 8);
    ReportAsOneLine(text, shown.data(), (int)shown.size());
    fprintf(out, "%s:%d: %s\n", path, number, shown.data());
    WritePlan(plan, out);
}

// What a path refused as no regular file names, for the message.
static const char* FileTypeName(unsigned type)
{
    switch (type) {
    case S_IFCHR: return "character device";
    case S_IFBLK: return "block device";
    case S_IFIFO: return "FIFO";
    case S_IFSOCK: return "socket";
    default: return "unknown kind";
    }
}

void DescribeUnreadableFile(char* out, int capacity)
{
    switch (LastSemLoadOutcome()) {
    case SEM_CANNOT_OPEN: {
        if (LastSemLoadError() != 0)
            snprintf(out, (size_t)capacity, "cannot open: %s", strerror(LastSemLoadError()));
        else
            snprintf(out, (size_t)capacity, "cannot open: not a regular file (%s)",
                     FileTypeName(LastSemLoadFileType()));
        break;
    }
    case SEM_OUT_OF_MEMORY: {
        snprintf(out, (size_t)capacity, "out of memory while reading");
        break;
    }
    default: {
        snprintf(out, (size_t)capacity, "damaged file, not a readable .sem document");
        break;
    }
    }
}

static void ReportUnreadable(const char* path, FILE* err)
{
    char reason[300];
    DescribeUnreadableFile(reason, (int)sizeof reason);
    fprintf(err, "quillo-check: %s: %s\n", path, reason);
}

// Reads the document at path and hands each non-blank line to each, with
// the reports captured; an unreadable document is named on err. 1 when read.
static int ForEachLineOf(EvalContext& ctx, const char* path, FILE* out, FILE* err,
                         void (*each)(EvalContext& ctx, const char* path, int number, const char* line, FILE* out))
{
    ReportSink previous = SetReportSink(CaptureFirstReport);
    ContextSink own = ctx.sink;
    ctx.sink = CaptureFirstReport;
    ClearGrid(ctx.world);
    int loaded = LoadSemFile(ctx.world, path) && LastSemLoadOutcome() == SEM_LOADED;
    if (!loaded)
        ReportUnreadable(path, err);
    else
        for (int i = 0; i < FormulaLines.count; i++)
            if (!IsBlankLine(FormulaLines.lines[i]))
                each(ctx, path, i + 1, FormulaLines.lines[i], out);
    ctx.sink = own;
    SetReportSink(previous);
    return loaded;
}

int CheckSemFile(EvalContext& ctx, const char* path, FILE* out, FILE* err)
{
    return ForEachLineOf(ctx, path, out, err, CheckLine);
}

int ExplainSemFile(EvalContext& ctx, const char* path, FILE* out, FILE* err)
{
    return ForEachLineOf(ctx, path, out, err, ExplainOneLine);
}
