// SPDX-License-Identifier: GPL-3.0-or-later
// The grading of one file and the class's report (see grade.h).
//
// Each line is inspected as the program's 확인 inspects it. While a file is
// graded a report sink of our own keeps the first report of the line at
// hand (why it was not inspected) and drops the rest, among them the
// reader's damaged-file report, which LastSemLoadOutcome tells apart.
#include "tools/grade.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "text/cp949.h"
#include "core/evaluator.h"
#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "core/report.h"
#include "core/symbols.h"
#include "core/world.h"
#include "document/checker.h"
#include "document/user_report.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document/system_text.h"
#include "tools/csv_writer.h"
#include "tools/normal_form.h"
#include "worlds/find_world.h"

// How a student's file is opened: for reading, without waiting for a FIFO's
// writer or taking a terminal, closed on exec.
constexpr int STUDENT_OPEN_FLAGS = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Opens the link `name` of the folder dir by the kernel's resolving, which
// fails with EXDEV where the link leads out of the folder. -1 with errno
// ENOSYS on a kernel without openat2 (before 5.6).
static int OpenThroughLinkBeneath(int dir, const char* name)
{
#ifdef SYS_openat2
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = STUDENT_OPEN_FLAGS;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 8; attempt++) {
        long fd = syscall(SYS_openat2, dir, name, &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN) // EAGAIN: a rename raced the resolving of ".."
            return (int)fd;
    }
    return -1;
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Without openat2: a link whose text is the name of another file of the same
// folder (no slash, no "." or "..") is opened by that name, and not through
// a further link; any other link cannot be followed safely (-1, unsafe set).
static int OpenSiblingOfLink(int dir, const char* name, int* unsafe)
{
    char target[NAME_MAX + 2];
    ssize_t n = readlinkat(dir, name, target, sizeof target - 1);
    if (n < 0)
        return -1;
    target[n] = 0;
    if (n == 0 || n > NAME_MAX || strchr(target, '/') != nullptr || strcmp(target, ".") == 0 ||
        strcmp(target, "..") == 0) {
        *unsafe = 1;
        return -1;
    }
    int fd = openat(dir, target, STUDENT_OPEN_FLAGS | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP)
        *unsafe = 1;
    return fd;
}

// 1 when the kernel's guard on links in shared folders refuses to follow
// the link (of status `link`) in the folder dir: a sticky folder that all
// may write, and a link that is neither this user's nor the folder owner's.
static int KernelGuardsLink(int dir, const struct stat& link)
{
    struct stat folder;
    return fstat(dir, &folder) == 0 && (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
           link.st_uid != geteuid() && link.st_uid != folder.st_uid;
}

// Opens the link `name` of the folder dir by the rules of OpenStudentFile.
static int OpenLinkOfFolder(int dir, const char* name, StudentFileAccess* access, int* error)
{
    struct stat link, target, after;
    if (fstatat(dir, name, &link, AT_SYMLINK_NOFOLLOW) != 0) {
        *access = STUDENT_FILE_CANNOT_OPEN;
        *error = errno;
        return -1;
    }
    int unsafe = 0;
    int fd = OpenThroughLinkBeneath(dir, name);
    if (fd < 0 && errno == ENOSYS)
        fd = OpenSiblingOfLink(dir, name, &unsafe);
    if (fd < 0) {
        *error = errno;
        *access = unsafe                                          ? STUDENT_FILE_LINK_UNSAFE
                  : *error == EXDEV                               ? STUDENT_FILE_LINK_LEAVES
                  : *error == EACCES && KernelGuardsLink(dir, link) ? STUDENT_FILE_LINK_GUARDED
                                                                  : STUDENT_FILE_CANNOT_OPEN;
        return -1;
    }
    // The owner compared is the one of the link followed: the name must
    // still be that link.
    if (fstat(fd, &target) != 0 || fstatat(dir, name, &after, AT_SYMLINK_NOFOLLOW) != 0 ||
        after.st_dev != link.st_dev || after.st_ino != link.st_ino || !S_ISLNK(after.st_mode)) {
        close(fd);
        *access = STUDENT_FILE_CANNOT_OPEN;
        *error = EAGAIN;
        return -1;
    }
    if (target.st_uid != link.st_uid) {
        close(fd);
        *access = STUDENT_FILE_LINK_OTHER_OWNER;
        return -1;
    }
    return fd;
}

int OpenStudentFile(const std::string& path, int followLinks, StudentFileAccess* access, int* error)
{
    *access = STUDENT_FILE_OPENED;
    *error = 0;
    int fd = -1;
    if (followLinks) {
        fd = open(path.c_str(), STUDENT_OPEN_FLAGS);
        struct stat link;
        if (fd < 0 && errno == EACCES && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            std::string folder = path.rfind('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
            int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            int guarded = dir >= 0 && KernelGuardsLink(dir, link);
            if (dir >= 0)
                close(dir);
            if (guarded) {
                *access = STUDENT_FILE_LINK_GUARDED;
                return -1;
            }
            errno = EACCES;
        }
    } else {
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        const char* name = slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
        int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            // A regular file (or anything else that is no link) opens at once.
            fd = openat(dir, name, STUDENT_OPEN_FLAGS | O_NOFOLLOW);
            if (fd < 0 && errno == ELOOP) {
                fd = OpenLinkOfFolder(dir, name, access, error);
                close(dir);
                return fd;
            }
            int saved = errno;
            close(dir);
            errno = saved;
        }
    }
    if (fd < 0) {
        *access = STUDENT_FILE_CANNOT_OPEN;
        *error = errno;
    }
    return fd;
}

const char* LeftOutReason(StudentFileAccess access)
{
    switch (access) {
    case STUDENT_FILE_LINK_LEAVES:
        return "폴더 밖의 파일을 가리키는 링크 (--follow-links를 주어야 읽음)";
    case STUDENT_FILE_LINK_OTHER_OWNER:
        return "링크의 주인과 링크가 가리키는 파일의 주인이 다름 (--follow-links를 주어야 읽음)";
    case STUDENT_FILE_LINK_UNSAFE:
        return "이 시스템에서 안전하게 따라갈 수 없는 링크 (--follow-links를 주어야 읽음)";
    case STUDENT_FILE_LINK_GUARDED:
        return "공유 폴더에 다른 사용자가 만든 링크 (커널이 따라가지 않음)";
    default:
        return "";
    }
}

const char* LeftOutProblem(StudentFileAccess access)
{
    switch (access) {
    case STUDENT_FILE_LINK_LEAVES:
        return "a link that leads out of its folder, not followed without --follow-links";
    case STUDENT_FILE_LINK_OTHER_OWNER:
        return "a link whose owner does not own the file it names, not followed without --follow-links";
    case STUDENT_FILE_LINK_UNSAFE:
        return "a link that cannot be followed safely here, not followed without --follow-links";
    case STUDENT_FILE_LINK_GUARDED:
        return "another user's link in a shared sticky folder, which the kernel does not follow";
    default:
        return "";
    }
}

std::string NameForReport(const std::string& name)
{
    std::string shown;
    shown.reserve(name.size());
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name.data());
    size_t size = name.size();
    char escape[16];
    for (size_t i = 0; i < size;) {
        uint32_t code = 0;
        size_t length = Utf8Piece(name.data() + i, size - i, &code);
        if (code == NO_CODE_POINT) { // no character: each byte of the piece as an escape
            for (size_t k = 0; k < length; k++) {
                snprintf(escape, sizeof escape, "\\x%02X", bytes[i + k]);
                shown += escape;
            }
            i += length;
            continue;
        }
        if (code == '\\')
            shown += "\\\\";
        else if (code == '\n')
            shown += "\\n";
        else if (code == '\r')
            shown += "\\r";
        else if (code == '\t')
            shown += "\\t";
        else if (code < 0x20 || code == 0x7F) {
            snprintf(escape, sizeof escape, "\\x%02X", (unsigned)code);
            shown += escape;
        } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
            snprintf(escape, sizeof escape, "\\u%04X", (unsigned)code);
            shown += escape;
        } else
            shown.append(name, i, length);
        i += length;
    }
    return shown;
}

// What inspecting one line gave.
struct LineOutcome {
    int inspected;            // 1: result holds the answers
    int stopped;              // not inspected: the time limit stopped it
    InspectionResult result;
    std::string message;      // not inspected: the program's report, UTF-8, one line
};

// A cp949 line as trimmed UTF-8, for the report.
static std::string LineForReport(const char* text)
{
    char utf8[LINE_BUFFER_SIZE * 3 + 1];
    Cp949ToUtf8(text, utf8, (int)sizeof utf8);
    std::string line = utf8;
    size_t first = line.find_first_not_of(" \t");
    size_t last = line.find_last_not_of(" \t");
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

// Loads path into the document's lines and the session's own context (its
// world), whose sink and watch are those of the caller's inspections;
// MyError's sink is the session's until its end.
// The evaluation contexts of a run's sessions, kept for the next session
// when one ends, so that the fast evaluator's state (its tables of the
// squares, its memo words) is made once per run and not once per file.
// Sessions are made on the run's own thread only.
struct GradeContexts {
    std::vector<std::unique_ptr<EvalContext>> spare;
};

// A context for a session: a spare one of the run, emptied (no board, no
// name bound, no sink, no watch, no clock; the fast evaluator's state kept),
// or a new one.
static std::unique_ptr<EvalContext> BorrowContext(const GradeRun& run)
{
    if (!run.contexts || run.contexts->spare.empty())
        return std::make_unique<EvalContext>();
    std::unique_ptr<EvalContext> ctx = std::move(run.contexts->spare.back());
    run.contexts->spare.pop_back();
    ctx->world = World{};
    ctx->occupied = OccupiedCellList{};
    for (CellIndex& cell : ctx->binding)
        cell = NO_CELL;
    ctx->watch = EvaluationWatch{};
    ctx->clock = EvaluationClock();
    ctx->sink = ContextSink();
    ctx->semValLimit = SemValBound{~0ull, 0};
    return ctx;
}

class Session {
public:
    explicit Session(const GradeRun& run) : run(run), owned(BorrowContext(run)), ctx(*owned)
    {
        previousSink = SetReportSink(CaptureFirstReport);
        ctx.sink = CaptureFirstReport;
        ctx.clock = run.clock;
        if (run.timeoutMs > 0)
            ctx.watch.poll = [this](int elapsedMs) {
                if (elapsedMs < this->run.timeoutMs)
                    return 0;
                stopped = 1;
                return 1;
            };
    }
    ~Session()
    {
        SetReportSink(previousSink);
        if (!run.contexts)
            run.contexts = std::make_shared<GradeContexts>();
        run.contexts->spare.push_back(std::move(owned));
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    const GradeRun& run;

private:
    std::unique_ptr<EvalContext> owned;

public:
    EvalContext& ctx; // the file's world, where its lines are inspected
    int stopped = 0; // the line at hand was stopped by the time limit
    // 1 when the file was read whole and sound; else problem says why.
    // The answer key is the teacher's and read by its name; any other file
    // is a student's, or a class folder's, opened by OpenStudentFile.
    int Load(const char* path, std::string* problem, int isKey = 0)
    {
        ClearGrid(ctx.world);
        mode = 0;
        if (isKey) {
            if (LoadSemFile(ctx.world, path) && LastSemLoadOutcome() == SEM_LOADED)
                return 1;
        } else {
            StudentFileAccess access;
            int error = 0;
            int fd = OpenStudentFile(path, run.followLinks, &access, &error);
            struct stat status;
            if (fd < 0) {
                // A socket cannot be opened at all; it is named as the reader names it.
                if (access == STUDENT_FILE_CANNOT_OPEN && error == ENXIO && lstat(path, &status) == 0 &&
                    S_ISSOCK(status.st_mode))
                    *problem = "cannot open: not a regular file (socket)";
                else
                    *problem = access == STUDENT_FILE_CANNOT_OPEN ? std::string("cannot open: ") + strerror(error)
                                                                  : LeftOutProblem(access);
                return 0;
            }
            if (fstat(fd, &status) == 0)
                mode = status.st_mode & 07777;
            int loaded = LoadSemFileFromFd(ctx.world, fd, path) && LastSemLoadOutcome() == SEM_LOADED;
            close(fd);
            if (loaded)
                return 1;
        }
        char reason[300];
        DescribeUnreadableFile(reason, (int)sizeof reason);
        *problem = reason;
        return 0;
    }
    // The permission bits of the student's file last loaded.
    mode_t Mode() const { return mode; }

private:
    ReportSink previousSink;
    mode_t mode = 0;
};

// Inspects one line in the session's world, under its time limit.
static LineOutcome InspectOneLine(Session& session, const char* text)
{
    LineOutcome outcome = {0, 0, {0, 0, 0}, ""};
    ClearCapturedReport();
    session.stopped = 0;
    if (InspectLine(session.ctx, text, &outcome.result)) {
        outcome.inspected = 1;
        return outcome;
    }
    outcome.stopped = session.stopped;
    char message[MYERROR_BUFFER_SIZE * 2];
    ReportAsOneLine(CapturedReport(), message, (int)sizeof message);
    outcome.message = message[0] ? message : "검사하지 못했습니다.";
    return outcome;
}

// The key of a translation: every non-blank line, each a sentence.
static int ReadTranslationKey(AnswerKey* key, std::string* problem)
{
    for (int i = 0; i < FormulaLines.count; i++) {
        const char* text = FormulaLines.lines[i];
        if (IsBlankLine(text))
            continue;
        if (!IsSentenceLine(text)) {
            *problem = "line " + std::to_string(i + 1) + " is not a sentence";
            return 0;
        }
        key->items.push_back({i + 1, text, 0});
    }
    return 1;
}

int LoadAnswerKey(GradeRun& run, const char* path, GradeMode mode, AnswerKey* key, std::string* problem,
                  std::vector<std::string>* warnings)
{
    Session session(run);
    key->name = path;
    key->items.clear();
    run.verdicts.reset();
    if (!session.Load(path, problem, 1))
        return 0;
    key->board.assign(session.ctx.world.cells, session.ctx.world.cells + GRID_CELLS);
    if (mode == GRADE_TRANSLATION && !ReadTranslationKey(key, problem))
        return 0;
    for (int i = 0; mode != GRADE_TRANSLATION && i < FormulaLines.count; i++) {
        const char* text = FormulaLines.lines[i];
        if (IsBlankLine(text))
            continue;
        std::string where = std::string(path) + ":" + std::to_string(i + 1) + ": ";
        LineOutcome outcome = InspectOneLine(session, text);
        if (!outcome.inspected) {
            *problem = "line " + std::to_string(i + 1) +
                       (outcome.stopped ? " was not inspected in the key's world within the time limit (--timeout)"
                                        : " cannot be inspected in the key's world: " + outcome.message);
            return 0;
        }
        if (!outcome.result.sentence) {
            warnings->push_back(where + (outcome.result.wellFormed ? "not a sentence" : "not well formed") +
                                ", not graded");
            continue;
        }
        key->items.push_back({i + 1, text, outcome.result.isTrue});
    }
    if (key->items.empty()) {
        *problem = "no sentence to grade";
        return 0;
    }
    return 1;
}

// Why an item the time limit stopped is neither right nor wrong.
static const char UNDECIDED_IN_TIME[] = "시간 안에 판정하지 못함";

static const char* TruthWord(int isTrue)
{
    return isTrue ? "참" : "거짓";
}

// A line of the student's own that must be a true sentence in the student's world.
static GradedItem GradeOwnLine(Session& session, int line, const char* text)
{
    GradedItem item = {line, MARK_WRONG, LineForReport(text), "", "", ""};
    LineOutcome outcome = InspectOneLine(session, text);
    if (!outcome.inspected) {
        item.mark = outcome.stopped ? MARK_UNDECIDED : MARK_WRONG;
        item.reason = outcome.stopped ? UNDECIDED_IN_TIME : "검사할 수 없음: " + outcome.message;
    } else if (!outcome.result.wellFormed) {
        item.reason = "올바른 식이 아님";
    } else if (!outcome.result.sentence) {
        item.reason = "문장이 아님 (자유 변수가 있음)";
    } else if (!outcome.result.isTrue) {
        item.reason = "세계에서 거짓";
    } else {
        item.mark = MARK_RIGHT;
    }
    return item;
}

// A sentence of the key that must have in the student's world the value it has in the key's.
static GradedItem GradeKeyLine(Session& session, const KeyItem& key)
{
    GradedItem item = {key.line, MARK_WRONG, LineForReport(key.text.c_str()), "", "", ""};
    LineOutcome outcome = InspectOneLine(session, key.text.c_str());
    if (!outcome.inspected) {
        item.mark = outcome.stopped ? MARK_UNDECIDED : MARK_WRONG;
        item.reason = outcome.stopped ? UNDECIDED_IN_TIME : "검사할 수 없음: " + outcome.message;
    } else if (outcome.result.isTrue != key.isTrue) {
        item.reason = std::string(TruthWord(key.isTrue)) + "이어야 하는데 세계에서 " + TruthWord(outcome.result.isTrue);
    } else {
        item.mark = MARK_RIGHT;
    }
    return item;
}

// A world's name: NAME-N.sem for line N of NAME.sem, and, when that name
// is another file's, NAME-N (2).sem, NAME-N (3).sem and so on. The second
// form is no other world's first name (those end in digits), as
// NAME-N-K.sem would be: the world of line K of a student named NAME-N.
constexpr int WORLD_NAME_TRIES = 99;

static std::string WorldFileName(const std::string& stem, int line, int attempt)
{
    std::string name = stem + "-" + std::to_string(line);
    if (attempt > 1)
        name += " (" + std::to_string(attempt) + ")";
    return name + ".sem";
}

// 1 when the text is a number from `least` written as WorldFileName writes
// it: digits without a leading zero, at most `most` of them.
static int IsNumberFrom(const std::string& text, int least, size_t most)
{
    return !text.empty() && text.size() <= most && text[0] != '0' &&
           text.find_first_not_of("0123456789") == std::string::npos && std::stoi(text) >= least;
}

int ReadWorldFileName(const std::string& name, std::string* ownerStem, int* line)
{
    if (name.size() <= 4 || strcasecmp(name.c_str() + name.size() - 4, ".sem") != 0)
        return 0;
    std::string stem = name.substr(0, name.size() - 4);
    if (!stem.empty() && stem.back() == ')') {
        size_t open = stem.rfind(" (");
        if (open == std::string::npos || !IsNumberFrom(stem.substr(open + 2, stem.size() - open - 3), 2, 2))
            return 0;
        stem.resize(open);
    }
    size_t dash = stem.rfind('-');
    if (dash == std::string::npos || dash == 0 || !IsNumberFrom(stem.substr(dash + 1), 1, 4))
        return 0;
    *ownerStem = stem.substr(0, dash);
    *line = std::stoi(stem.substr(dash + 1));
    return 1;
}

// The folder (with its slash, or empty) and the name without .sem of the
// student's file; the folder is the one set for the worlds, if any.
static void WorldPlace(const GradeRun& run, const std::string& student, std::string* folder, std::string* stem)
{
    size_t slash = student.rfind('/');
    *folder = slash == std::string::npos ? "" : student.substr(0, slash + 1);
    *stem = slash == std::string::npos ? student : student.substr(slash + 1);
    if (stem->size() > 4 && strcasecmp(stem->c_str() + stem->size() - 4, ".sem") == 0)
        stem->resize(stem->size() - 4);
    if (run.worldsFolderSet)
        *folder = run.worldsFolder.empty() || run.worldsFolder.back() == '/' ? run.worldsFolder : run.worldsFolder + "/";
}

// The formula lines (cp949) of the document at path, read whole and sound,
// and its world when asked: 1; else 0. The document's lines in memory are
// replaced.
static int ReadDocumentLines(const GradeRun& run, const std::string& path, std::vector<std::string>* lines,
                             World* world = nullptr)
{
    Session session(run);
    std::string problem;
    if (!session.Load(path.c_str(), &problem))
        return 0;
    lines->assign(FormulaLines.lines, FormulaLines.lines + FormulaLines.count);
    if (world != nullptr)
        *world = session.ctx.world;
    return 1;
}

// 1 when the document at path is what WriteWorldDocument writes: exactly
// two lines, both sentences that can be inspected in its world and have
// different truth values there; and, when given, the first line is
// studentLine and the second keyLine, byte for byte. The document in
// memory is replaced.
static int IsWorldDocument(const GradeRun& run, const std::string& path, const std::string* studentLine,
                           const std::string* keyLine)
{
    std::vector<std::string> lines;
    World world;
    if (!ReadDocumentLines(run, path, &lines, &world) || lines.size() != 2 ||
        (studentLine != nullptr && lines[0] != *studentLine) || (keyLine != nullptr && lines[1] != *keyLine))
        return 0;
    Session session(run); // the sink, for the inspections' reports
    session.ctx.world = world;
    LineOutcome first = InspectOneLine(session, lines[0].c_str());
    LineOutcome second = InspectOneLine(session, lines[1].c_str());
    return first.inspected && second.inspected && first.result.sentence && second.result.sentence &&
           first.result.isTrue != second.result.isTrue;
}

int IsDistinguishingWorldOf(const GradeRun& run, const std::string& path, const std::string& owner, int line)
{
    std::vector<std::string> lines;
    if (!ReadDocumentLines(run, owner, &lines) || line < 1 || line > (int)lines.size() ||
        IsBlankLine(lines[(size_t)line - 1].c_str()))
        return 0;
    return IsWorldDocument(run, path, &lines[(size_t)line - 1], nullptr);
}

// Writes the document of a distinguishing world, the student's line, the
// key's line and the board, by the documents' safe writer: a new file only
// where the name was free (keepNew), and no permission bits the student's
// file lacks (a world holds the student's line, which may be no one else's
// to read). "" on success, else why not.
static std::string WriteWorldDocument(const std::string& path, const std::string& studentLine,
                                      const std::string& keyLine, const Cell* cells, int keepNew, mode_t widest)
{
    std::string bytes = SemDocumentBytes({studentLine, keyLine}, cells);
    SaveOptions options;
    options.keepExisting = keepNew;
    options.widestMode = widest;
    if (!SaveBytesFile(path.c_str(), bytes.data(), bytes.size(), options))
        return strerror(LastSaveError());
    return "";
}

// Writes the distinguishing world of line `line` of the student's file
// under the first of its names (see WorldFileName) that is free or holds
// the world of this same pair, as an earlier run wrote it: a file that is
// anything else is never replaced. Returns the path written; or "" with
// why not in failed. The document in memory is replaced.
static std::string WriteWorldFor(const GradeRun& run, const std::string& student, mode_t studentMode, int line,
                                 const std::string& studentLine, const std::string& keyLine, const Cell* cells,
                                 std::string* failed)
{
    std::string folder, stem;
    WorldPlace(run, student, &folder, &stem);
    mode_t widest = studentMode != 0 ? studentMode & 0777 : 0600;
    for (int attempt = 1; attempt <= WORLD_NAME_TRIES; attempt++) {
        std::string path = folder + WorldFileName(stem, line, attempt);
        struct stat info;
        int free = 0;
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                *failed = path + ": " + strerror(errno);
                return "";
            }
            free = 1;
        } else if (!IsWorldDocument(run, path, &studentLine, &keyLine)) {
            continue;
        }
        std::string why = WriteWorldDocument(path, studentLine, keyLine, cells, free, widest);
        if (!why.empty()) {
            *failed = path + ": " + why;
            return "";
        }
        return path;
    }
    *failed = folder + WorldFileName(stem, line, 1) + " and its other " +
              std::to_string(WORLD_NAME_TRIES - 1) + " names are other files";
    return "";
}

// The time of the translation's limit, read from the grading's clock (the
// steady clock, unless a test drives its own), in milliseconds.
static double ClockMs(const GradeRun& run)
{
    if (run.clock)
        return run.clock();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What was found about a student's line against a key's line.
struct PairVerdict {
    WorldSearchOutcome outcome; // WORLD_NONE: they say the same
    int studentTrue;            // WORLD_FOUND: the student's line's value in cells
    Cell cells[GRID_CELLS];     // WORLD_FOUND: a board on which the two differ
    char detail[200];           // WORLD_FAULT: what went wrong
};

// The verdicts of a run, by key line and student line (cp949): students
// who write the same line get the same answer without a second search. The
// key's loading empties them.
struct GradeVerdicts {
    std::map<std::pair<std::string, std::string>, PairVerdict> byPair;
};

static GradeVerdicts& VerdictsOf(GradeRun& run)
{
    if (!run.verdicts)
        run.verdicts = std::make_shared<GradeVerdicts>();
    return *run.verdicts;
}

// One pair to decide: the lines, and the boards of the student who wrote
// it first and of the key, where a difference is looked for first.
struct PairTask {
    std::string keyText;
    std::string studentText;
    std::vector<Cell> studentBoard; // empty: none known
    std::vector<Cell> keyBoard;
};

// The deepest nesting of quantifiers in the line, and the names it uses (by
// label); -1 when it is no formula.
static int QuantifierDepth(const FormulaNode* node)
{
    int deepest = 0;
    for (const FormulaNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        deepest = std::max(deepest, QuantifierDepth(child));
    return deepest + (node->symbol == SYM_FORALL || node->symbol == SYM_EXISTS);
}

static int ReadLine(const std::string& text, std::set<int>* labels)
{
    TokenList list;
    EvalContext quiet; // no sink: reports are dropped
    int count = Lex(quiet, text.c_str(), &list);
    FormulaNode* tree = count > 0 ? Parse(quiet, list.tokens, count) : nullptr;
    if (tree == nullptr)
        return -1;
    for (int i = 0; i < count; i++)
        if (list.tokens[i] >= SYM_A && list.tokens[i] <= SYM_C9)
            labels->insert(ConstantLabel(list.tokens[i]));
    int depth = QuantifierDepth(tree);
    FreeTree(tree);
    return depth;
}

// A quick look for a difference before the engine is asked: both lines
// inspected on the empty board, the student's, the key's and small random
// ones, each where inspecting them is cheap (objects to the power
// of the quantifiers' nesting within a budget of evaluation steps). 1 with
// the verdict set when some board tells them apart.
constexpr double QUICK_LOOK_STEPS = 1e6;
constexpr int QUICK_RANDOM_BOARDS = 12;

static int TellApartOn(EvalContext& ctx, const Cell* board, const PairTask& task, PairVerdict* verdict)
{
    memcpy(ctx.world.cells, board, sizeof ctx.world.cells);
    InspectionResult student = {0, 0, 0}, key = {0, 0, 0};
    if (!InspectLine(ctx, task.studentText.c_str(), &student) || !InspectLine(ctx, task.keyText.c_str(), &key) ||
        !student.sentence || !key.sentence || student.isTrue == key.isTrue)
        return 0;
    verdict->outcome = WORLD_FOUND;
    verdict->studentTrue = student.isTrue;
    memcpy(verdict->cells, board, sizeof verdict->cells);
    return 1;
}

// ctx: the boards looked at are put in its world; it has no sink and no
// watch. A thread deciding pairs keeps one for all of them, so that the
// fast evaluator's state is made once.
static int TellApartQuickly(EvalContext& ctx, const PairTask& task, PairVerdict* verdict)
{
    std::set<int> labels;
    int depth = std::max(ReadLine(task.studentText, &labels), ReadLine(task.keyText, &labels));
    if (depth < 0 || labels.size() > GRID_CELLS)
        return 0;
    auto cheap = [depth](int objects) { return std::pow((double)std::max(objects, 1), depth) <= QUICK_LOOK_STEPS; };
    auto objectsOn = [](const std::vector<Cell>& board) {
        return (int)std::count_if(board.begin(), board.end(), [](const Cell& c) { return c.kind != KIND_EMPTY; });
    };
    // The empty board first: the engine's nearest world from it would be it.
    Cell empty[GRID_CELLS] = {};
    int found = labels.empty() && TellApartOn(ctx, empty, task, verdict);
    for (const std::vector<Cell>* board : {&task.studentBoard, &task.keyBoard})
        if (!found && board->size() == GRID_CELLS && cheap(objectsOn(*board)))
            found = TellApartOn(ctx, board->data(), task, verdict);
    // Small random boards, the same for the same pair on every run: few
    // objects first, so that a board found is easy to read.
    uint32_t seed = 2166136261u;
    for (char c : task.keyText + '\n' + task.studentText)
        seed = (seed ^ (unsigned char)c) * 16777619u;
    std::mt19937 random(seed);
    for (int b = 0; b < QUICK_RANDOM_BOARDS && !found; b++) {
        int objects = std::max((int)labels.size(), 1 + b / 2);
        if (!cheap(objects))
            break;
        int squares[GRID_CELLS];
        for (int i = 0; i < GRID_CELLS; i++)
            squares[i] = i;
        std::shuffle(squares, squares + GRID_CELLS, random);
        Cell board[GRID_CELLS] = {};
        auto label = labels.begin();
        for (int i = 0; i < objects; i++) {
            board[squares[i]].kind = (ObjectKind)(1 + random() % KIND_MAX);
            board[squares[i]].label = label != labels.end() ? (Label)*label++ : 0;
        }
        found = TellApartOn(ctx, board, task, verdict);
    }
    return found;
}

// Decides the pair: the same normal form says the same; a board of the
// quick look that tells them apart is a difference; else the engine searches for a board on which they differ, from the empty
// board, so that the board found has as few objects as the difference
// needs, or proves that none exists. The time limit holds for the pair's
// searches together, and an answer that came after it is not taken. Reads
// nothing but its arguments, so that pairs are decided side by side; ctx is
// the deciding thread's (see TellApartQuickly).
static PairVerdict DecidePairNow(const GradeRun& run, EvalContext& ctx, const PairTask& task)
{
    PairVerdict verdict = {WORLD_NONE, 0, {}, ""};
    std::string student = SentenceNormalForm(task.studentText.c_str());
    if (!student.empty() && student == SentenceNormalForm(task.keyText.c_str()))
        return verdict;
    if (TellApartQuickly(ctx, task, &verdict))
        return verdict;
    // The pair's time limit, from when its first search begins: the
    // engine's own count of a search's milliseconds is not the pair's.
    const double limitMs = run.timeoutMs;
    const double startMs = ClockMs(run);
    auto outOfTime = [&run, limitMs, startMs]() { return limitMs > 0 && ClockMs(run) - startMs >= limitMs; };
    EvaluationWatch watch;
    watch.poll = [&outOfTime](int) { return outOfTime() ? 1 : 0; };
    WorldSearchResult result;
    WorldSearchSettings settings;
    settings.clock = run.clock;
    settings.check = &ctx;
    settings.narrowCore = false; // which lines conflict is of no use here: only that they cannot differ
    Cell empty[GRID_CELLS] = {};
    for (int studentTrue = 1; studentTrue >= 0 && verdict.outcome == WORLD_NONE; studentTrue--) {
        WorldGoal goals[2] = {{task.studentText.c_str(), studentTrue}, {task.keyText.c_str(), 1 - studentTrue}};
        verdict.outcome = FindNearestWorld(empty, goals, 2, &watch, &result, settings);
        verdict.studentTrue = studentTrue;
        if ((verdict.outcome == WORLD_NONE || verdict.outcome == WORLD_FOUND) && outOfTime())
            verdict.outcome = WORLD_STOPPED;
    }
    if (verdict.outcome == WORLD_FOUND)
        memcpy(verdict.cells, result.cells, sizeof verdict.cells);
    if (verdict.outcome == WORLD_FAULT)
        snprintf(verdict.detail, sizeof verdict.detail, "%s", result.detail);
    return verdict;
}

// The processors this process may run on.
static int ProcessorsToUse()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

// Decides every task on a pool of threads of this process, one per
// processor it may use (run.threads, when set), each with contexts of its
// own and taking the next task not yet taken; the verdicts are stored by
// task, so that their order and values never depend on the threads. Where
// no thread can be started, the tasks are decided on this one.
static void DecideInParallel(const GradeRun& run, const std::vector<PairTask>& tasks,
                             std::vector<PairVerdict>* verdicts)
{
    int workers = std::max(1, std::min(run.threads > 0 ? run.threads : ProcessorsToUse(), (int)tasks.size()));
    verdicts->assign(tasks.size(), PairVerdict{});
    // The workers take the tasks likely to take longest first (more nested
    // quantifiers, then longer lines), so that no long one is left to the end.
    std::vector<int> order(tasks.size());
    std::vector<std::pair<int, size_t>> cost(tasks.size());
    for (size_t i = 0; i < tasks.size(); i++) {
        std::set<int> labels;
        order[i] = (int)i;
        cost[i] = {std::max(ReadLine(tasks[i].keyText, &labels), ReadLine(tasks[i].studentText, &labels)),
                   tasks[i].keyText.size() + tasks[i].studentText.size()};
    }
    std::stable_sort(order.begin(), order.end(), [&cost](int a, int b) { return cost[(size_t)a] > cost[(size_t)b]; });
    std::atomic<size_t> next(0);
    const int searchThreads = workers > 1 ? 1 : 0;
    auto work = [&]() {
        EvalContext ctx; // this thread's, for every pair it decides
        FastKnobsOf(ctx).threads = searchThreads;
        for (size_t n = next.fetch_add(1); n < tasks.size(); n = next.fetch_add(1)) {
            size_t i = (size_t)order[n];
            (*verdicts)[i] = DecidePairNow(run, ctx, tasks[i]);
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; w++) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads: those started and this one do the rest
        }
    }
    work();
    for (std::thread& thread : pool)
        thread.join();
}

void DecideTranslationPairs(GradeRun& run, const AnswerKey* key, const std::vector<std::string>& files)
{
    std::vector<PairTask> tasks;
    std::set<std::pair<std::string, std::string>> queued;
    for (const std::string& file : files) {
        Session session(run);
        std::string problem;
        if (!session.Load(file.c_str(), &problem))
            continue;
        std::vector<Cell> board(session.ctx.world.cells, session.ctx.world.cells + GRID_CELLS);
        for (const KeyItem& item : key->items) {
            if (item.line > FormulaLines.count)
                continue;
            std::string text = FormulaLines.lines[item.line - 1];
            std::pair<std::string, std::string> pair = {item.text, text};
            if (IsBlankLine(text.c_str()) || VerdictsOf(run).byPair.count(pair) || queued.count(pair) || !IsSentenceLine(text.c_str()))
                continue;
            queued.insert(pair);
            tasks.push_back({item.text, text, board, key->board});
        }
    }
    std::vector<PairVerdict> verdicts;
    DecideInParallel(run, tasks, &verdicts);
    for (size_t i = 0; i < tasks.size(); i++)
        VerdictsOf(run).byPair[{tasks[i].keyText, tasks[i].studentText}] = verdicts[i];
}

// The verdict of the pair, decided now unless it was already.
static const PairVerdict& DecidePair(GradeRun& run, const std::string& keyText, const std::string& studentText,
                                     const std::vector<Cell>& studentBoard, const std::vector<Cell>& keyBoard)
{
    GradeVerdicts& verdicts = VerdictsOf(run);
    auto known = verdicts.byPair.find({keyText, studentText});
    if (known != verdicts.byPair.end())
        return known->second;
    PairTask task = {keyText, studentText, studentBoard, keyBoard};
    EvalContext ctx;
    return verdicts.byPair[{keyText, studentText}] = DecidePairNow(run, ctx, task);
}

// Line `key.line` of the student's file, `text` (cp949), against the key's
// line of that number.
static GradedItem GradeTranslatedLine(GradeRun& run, const KeyItem& key, const std::string& text, const std::string& student,
                                      mode_t studentMode, const std::vector<Cell>& studentBoard,
                                      const std::vector<Cell>& keyBoard)
{
    GradedItem item = {key.line, MARK_WRONG, LineForReport(text.c_str()), "", "", ""};
    std::string keyText = LineForReport(key.text.c_str());
    if (IsBlankLine(text.c_str())) {
        item.reason = "빈 행 (정답: " + keyText + ")";
        return item;
    }
    if (!IsSentenceLine(text.c_str())) {
        item.reason = "문장이 아님 (올바른 식이 아니거나 자유 변수가 있음)";
        return item;
    }
    const PairVerdict& verdict = DecidePair(run, key.text, text, studentBoard, keyBoard);
    switch (verdict.outcome) {
    case WORLD_NONE: {
        item.mark = MARK_RIGHT;
        return item;
    }
    case WORLD_FOUND: {
        item.reason = std::string("정답 ") + keyText + "과(와) 뜻이 다름: 이 행이 " + TruthWord(verdict.studentTrue) +
                      ", 정답이 " + TruthWord(1 - verdict.studentTrue) + "인 세계가 있음";
        std::string failed;
        item.world = WriteWorldFor(run, student, studentMode, key.line, text, key.text, verdict.cells, &failed);
        if (item.world.empty()) {
            item.unwritten = failed;
            item.reason += " (세계를 쓰지 못함: " + NameForReport(failed) + ")";
        }
        return item;
    }
    case WORLD_STOPPED: {
        item.mark = MARK_UNDECIDED;
        item.reason = UNDECIDED_IN_TIME;
        return item;
    }
    case WORLD_TOO_LARGE: {
        item.mark = MARK_UNDECIDED;
        item.reason = "문장이 너무 커서 판정하지 못함";
        return item;
    }
    default: {
        item.mark = MARK_UNDECIDED;
        item.reason = std::string("판정하지 못함: ") + verdict.detail;
        return item;
    }
    }
}

static void GradeTranslation(GradeRun& run, const EvalContext& ctx, const AnswerKey* key, mode_t studentMode,
                             StudentGrade* grade)
{
    std::vector<std::string> lines(FormulaLines.lines, FormulaLines.lines + FormulaLines.count);
    std::vector<Cell> board(ctx.world.cells, ctx.world.cells + GRID_CELLS);
    for (const KeyItem& item : key->items) {
        std::string text = item.line <= (int)lines.size() ? lines[(size_t)item.line - 1] : "";
        grade->items.push_back(GradeTranslatedLine(run, item, text, grade->name, studentMode, board, key->board));
    }
}

StudentGrade GradeStudentFile(GradeRun& run, const char* path, GradeMode mode, const AnswerKey* key)
{
    StudentGrade grade;
    grade.name = path;
    Session session(run);
    if (!session.Load(path, &grade.problem))
        return grade;
    grade.read = true;
    if (mode == GRADE_ALL_TRUE) {
        for (int i = 0; i < FormulaLines.count; i++)
            if (!IsBlankLine(FormulaLines.lines[i]))
                grade.items.push_back(GradeOwnLine(session, i + 1, FormulaLines.lines[i]));
    } else if (mode == GRADE_WORLD) {
        for (const KeyItem& item : key->items)
            grade.items.push_back(GradeKeyLine(session, item));
    } else {
        GradeTranslation(run, session.ctx, key, session.Mode(), &grade);
    }
    grade.total = (int)grade.items.size();
    grade.right = (int)std::count_if(grade.items.begin(), grade.items.end(),
                                     [](const GradedItem& item) { return item.mark == MARK_RIGHT; });
    return grade;
}

std::vector<int> GradedLineNumbers(GradeMode mode, const AnswerKey* key, const std::vector<StudentGrade>& students)
{
    std::set<int> lines;
    if (mode != GRADE_ALL_TRUE) {
        for (const KeyItem& item : key->items)
            lines.insert(item.line);
    } else {
        for (const StudentGrade& student : students)
            for (const GradedItem& item : student.items)
                lines.insert(item.line);
    }
    return std::vector<int>(lines.begin(), lines.end());
}

// The student's item of that line, or null when the line was not graded.
static const GradedItem* ItemOfLine(const StudentGrade& student, int line)
{
    for (const GradedItem& item : student.items)
        if (item.line == line)
            return &item;
    return nullptr;
}

static std::string StudentBlock(const StudentGrade& student)
{
    std::string block = NameForReport(student.name) + "\n";
    if (!student.read)
        return block + "  읽을 수 없음: " + student.problem + "\n";
    block += "  맞음 " + std::to_string(student.right) + " / 전체 " + std::to_string(student.total) + "\n";
    for (const GradedItem& item : student.items) {
        if (item.mark == MARK_RIGHT)
            continue;
        const char* word = item.mark == MARK_UNDECIDED ? "판정 못함" : "틀림";
        block += "  " + std::to_string(item.line) + "행 " + word + ": " + item.text + " — " + item.reason + "\n";
        if (!item.world.empty())
            block += "    다른 세계: " + NameForReport(item.world) + "\n";
    }
    return block;
}

std::string FormatGradeReport(const std::vector<StudentGrade>& students, const std::vector<int>& lines,
                              const std::vector<SkippedWorld>& skipped)
{
    std::string report;
    int read = 0;
    for (const StudentGrade& student : students) {
        report += StudentBlock(student) + "\n";
        read += student.read;
    }
    for (const SkippedWorld& world : skipped)
        report += "채점하지 않음: " + NameForReport(world.path) + " — " +
                  (world.reason.empty() ? NameForReport(world.owner) + " " + std::to_string(world.line) + "행의 다른 세계"
                                        : world.reason) +
                  "\n";
    if (!skipped.empty())
        report += "\n";
    report += "반 요약: 학생 " + std::to_string(students.size()) + "명";
    if (read < (int)students.size())
        report += ", 읽지 못한 파일 " + std::to_string(students.size() - read) + "개";
    report += "\n";
    for (int line : lines) {
        int right = 0, graded = 0;
        for (const StudentGrade& student : students) {
            const GradedItem* item = ItemOfLine(student, line);
            graded += item != nullptr;
            right += item != nullptr && item->mark == MARK_RIGHT;
        }
        report += "  " + std::to_string(line) + "행: " + std::to_string(right) + "명 맞음 / " +
                  std::to_string(graded) + "명\n";
    }
    return report;
}

std::string FormatGradeCsv(const std::vector<StudentGrade>& students, const std::vector<int>& lines)
{
    std::vector<std::string> header = {"파일", "맞음", "전체"};
    for (int line : lines)
        header.push_back(std::to_string(line));
    std::string csv = std::string(CSV_BYTE_ORDER_MARK) + CsvRow(header);
    for (const StudentGrade& student : students) {
        std::vector<std::string> row = {NameForReport(student.name)};
        if (!student.read) {
            row.push_back(student.problem);
            row.resize(header.size());
        } else {
            row.push_back(std::to_string(student.right));
            row.push_back(std::to_string(student.total));
            for (int line : lines) {
                const GradedItem* item = ItemOfLine(student, line);
                row.push_back(item ? std::string(1, (char)item->mark) : "");
            }
        }
        csv += CsvRow(row);
    }
    return csv;
}
