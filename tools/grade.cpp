// The grading of one file and the class's report (see grade.h).
//
// Each line is inspected as the program's 확인 inspects it. While a file is
// graded a report sink of our own keeps the first report of the line at
// hand (why it was not inspected) and drops the rest, among them the
// reader's damaged-file report, which LastSemLoadOutcome tells apart.
#include "tools/grade.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "core/cp949.h"
#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/report.h"
#include "core/world.h"
#include "document/checker.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document/system_text.h"
#include "tools/csv_writer.h"
#include "worlds/find_world.h"

// The time limit of one line's inspection, and whether the line at hand
// was stopped by it.
static int TimeoutMs = 0;
static int Stopped = 0;

static int PollTimeout(int elapsedMs)
{
    if (elapsedMs < TimeoutMs)
        return 0;
    Stopped = 1;
    return 1;
}

void SetGradeTimeout(int milliseconds)
{
    TimeoutMs = milliseconds;
}

static std::string WorldsFolder; // empty: beside each student's file
static int HaveWorldsFolder = 0;

void SetGradeWorldsFolder(const char* folder)
{
    HaveWorldsFolder = folder != nullptr;
    WorldsFolder = folder != nullptr ? folder : "";
}

// What inspecting one line gave.
struct LineOutcome {
    int inspected;            // 1: result holds the answers
    int stopped;              // not inspected: the time limit stopped it
    InspectionResult result;
    std::string message;      // not inspected: the program's report, UTF-8, one line
};

static LineOutcome InspectOneLine(const char* text)
{
    LineOutcome outcome = {0, 0, {0, 0, 0}, ""};
    ClearCapturedReport();
    Stopped = 0;
    if (InspectLine(text, &outcome.result)) {
        outcome.inspected = 1;
        return outcome;
    }
    outcome.stopped = Stopped;
    char message[MYERROR_BUFFER_SIZE * 2];
    ReportAsOneLine(CapturedReport(), message, (int)sizeof message);
    outcome.message = message[0] ? message : "검사하지 못했습니다.";
    return outcome;
}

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

// Loads path into the document with the sink and the watch installed for
// the caller's inspections; undone by the Session's end.
class Session {
public:
    Session()
    {
        previousSink = SetReportSink(CaptureFirstReport);
        if (TimeoutMs > 0) {
            static const EvaluationWatch WATCH = {PollTimeout, nullptr};
            previousWatch = SetEvaluationWatch(&WATCH);
        }
    }
    ~Session()
    {
        if (TimeoutMs > 0)
            SetEvaluationWatch(&previousWatch);
        SetReportSink(previousSink);
    }
    // 1 when the file was read whole and sound; else problem says why.
    int Load(const char* path, std::string* problem)
    {
        ClearGrid();
        if (LoadSemFile(path) && LastSemLoadOutcome() == SEM_LOADED)
            return 1;
        char reason[300];
        DescribeUnreadableFile(reason, (int)sizeof reason);
        *problem = reason;
        return 0;
    }

private:
    ReportSink previousSink;
    EvaluationWatch previousWatch = {nullptr, nullptr};
};

static void ClearVerdicts();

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

int LoadAnswerKey(const char* path, GradeMode mode, AnswerKey* key, std::string* problem,
                  std::vector<std::string>* warnings)
{
    Session session;
    key->name = path;
    key->items.clear();
    ClearVerdicts();
    if (!session.Load(path, problem))
        return 0;
    if (mode == GRADE_TRANSLATION && !ReadTranslationKey(key, problem))
        return 0;
    for (int i = 0; mode != GRADE_TRANSLATION && i < FormulaLines.count; i++) {
        const char* text = FormulaLines.lines[i];
        if (IsBlankLine(text))
            continue;
        std::string where = std::string(path) + ":" + std::to_string(i + 1) + ": ";
        LineOutcome outcome = InspectOneLine(text);
        if (!outcome.inspected) {
            *problem = "line " + std::to_string(i + 1) + " cannot be inspected in the key's world: " + outcome.message;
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

static const char* TruthWord(int isTrue)
{
    return isTrue ? "참" : "거짓";
}

// A line of the student's own that must be a true sentence in the student's world.
static GradedItem GradeOwnLine(int line, const char* text)
{
    GradedItem item = {line, MARK_WRONG, LineForReport(text), "", ""};
    LineOutcome outcome = InspectOneLine(text);
    if (!outcome.inspected) {
        item.mark = outcome.stopped ? MARK_UNDECIDED : MARK_WRONG;
        item.reason = (outcome.stopped ? "시간 안에 검사를 마치지 못함: " : "검사할 수 없음: ") + outcome.message;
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
static GradedItem GradeKeyLine(const KeyItem& key)
{
    GradedItem item = {key.line, MARK_WRONG, LineForReport(key.text.c_str()), "", ""};
    LineOutcome outcome = InspectOneLine(key.text.c_str());
    if (!outcome.inspected) {
        item.mark = outcome.stopped ? MARK_UNDECIDED : MARK_WRONG;
        item.reason = (outcome.stopped ? "시간 안에 검사를 마치지 못함: " : "검사할 수 없음: ") + outcome.message;
    } else if (outcome.result.isTrue != key.isTrue) {
        item.reason = std::string(TruthWord(key.isTrue)) + "이어야 하는데 세계에서 " + TruthWord(outcome.result.isTrue);
    } else {
        item.mark = MARK_RIGHT;
    }
    return item;
}

// Where the distinguishing world of line `line` of the student's file goes:
// NAME-N.sem for NAME.sem, in the folder set or beside the file.
static std::string WorldPathFor(const std::string& student, int line)
{
    size_t slash = student.rfind('/');
    std::string folder = slash == std::string::npos ? "" : student.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? student : student.substr(slash + 1);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".sem") == 0)
        name.resize(name.size() - 4);
    if (HaveWorldsFolder)
        folder = WorldsFolder.empty() || WorldsFolder.back() == '/' ? WorldsFolder : WorldsFolder + "/";
    return folder + name + "-" + std::to_string(line) + ".sem";
}

// Writes the document of a distinguishing world: the student's line, the
// key's line, the board. Replaces the document in memory. "" on success,
// else why not.
static std::string WriteWorldDocument(const std::string& path, const std::string& studentLine,
                                      const std::string& keyLine, const Cell* cells)
{
    if (!ReplaceFormulaLine(0, studentLine.data(), (int)studentLine.size()) ||
        !ReplaceFormulaLine(1, keyLine.data(), (int)keyLine.size()))
        return "out of memory";
    FormulaLines.count = 2;
    memcpy(RurAvezo, cells, sizeof RurAvezo);
    errno = 0;
    if (!SaveSemFile(path.c_str()))
        return errno != 0 ? strerror(errno) : "cannot write";
    return "";
}

// The translation engine's watch: stops a search once it has taken the time limit.
static int PollSearch(int elapsedMs)
{
    return elapsedMs >= (TimeoutMs > 0 ? TimeoutMs : TRANSLATION_DEFAULT_TIMEOUT_MS);
}

// What the engine said about a student's line against a key's line.
struct PairVerdict {
    WorldSearchOutcome outcome;  // WORLD_NONE: they say the same
    int studentTrue;             // WORLD_FOUND: the student's line's value in cells
    Cell cells[GRID_CELLS];      // WORLD_FOUND: a board on which the two differ
    std::string detail;          // WORLD_FAULT: what went wrong
};

// The verdicts of this run, by key line and student line (cp949): students
// who write the same line get the same answer without a second search. The
// key's loading empties it.
static std::map<std::pair<std::string, std::string>, PairVerdict> Verdicts;

static void ClearVerdicts()
{
    Verdicts.clear();
}

// Searches for a board on which the two lines differ, from the empty board,
// so that the board found has as few objects as the difference needs.
static const PairVerdict& DecidePair(const std::string& keyText, const std::string& studentText)
{
    auto known = Verdicts.find({keyText, studentText});
    if (known != Verdicts.end())
        return known->second;
    static const EvaluationWatch WATCH = {PollSearch, nullptr};
    static WorldSearchResult result;
    Cell empty[GRID_CELLS] = {};
    PairVerdict verdict = {WORLD_NONE, 0, {}, ""};
    for (int studentTrue = 1; studentTrue >= 0 && verdict.outcome == WORLD_NONE; studentTrue--) {
        WorldGoal goals[2] = {{studentText.c_str(), studentTrue}, {keyText.c_str(), 1 - studentTrue}};
        verdict.outcome = FindNearestWorld(empty, goals, 2, &WATCH, &result);
        verdict.studentTrue = studentTrue;
    }
    if (verdict.outcome == WORLD_FOUND)
        memcpy(verdict.cells, result.cells, sizeof verdict.cells);
    if (verdict.outcome == WORLD_FAULT)
        verdict.detail = result.detail;
    return Verdicts[{keyText, studentText}] = verdict;
}

// Line `key.line` of the student's file, `text` (cp949), against the key's
// line of that number.
static GradedItem GradeTranslatedLine(const KeyItem& key, const std::string& text, const std::string& student)
{
    GradedItem item = {key.line, MARK_WRONG, LineForReport(text.c_str()), "", ""};
    std::string keyText = LineForReport(key.text.c_str());
    if (IsBlankLine(text.c_str())) {
        item.reason = "빈 행 (정답: " + keyText + ")";
        return item;
    }
    if (!IsSentenceLine(text.c_str())) {
        item.reason = "문장이 아님 (올바른 식이 아니거나 자유 변수가 있음)";
        return item;
    }
    const PairVerdict& verdict = DecidePair(key.text, text);
    switch (verdict.outcome) {
    case WORLD_NONE: {
        item.mark = MARK_RIGHT;
        return item;
    }
    case WORLD_FOUND: {
        item.world = WorldPathFor(student, key.line);
        item.reason = std::string("정답 ") + keyText + "과(와) 뜻이 다름: 이 행이 " + TruthWord(verdict.studentTrue) +
                      ", 정답이 " + TruthWord(1 - verdict.studentTrue) + "인 세계가 있음";
        std::string failed = WriteWorldDocument(item.world, text, key.text, verdict.cells);
        if (!failed.empty()) {
            item.reason += " (세계를 " + item.world + "에 쓰지 못함: " + failed + ")";
            item.world.clear();
        }
        return item;
    }
    case WORLD_STOPPED: {
        item.mark = MARK_UNDECIDED;
        item.reason = "시간 안에 판정하지 못함";
        return item;
    }
    case WORLD_TOO_LARGE: {
        item.mark = MARK_UNDECIDED;
        item.reason = "문장이 너무 커서 판정하지 못함";
        return item;
    }
    default: {
        item.mark = MARK_UNDECIDED;
        item.reason = "판정하지 못함: " + verdict.detail;
        return item;
    }
    }
}

static void GradeTranslation(const AnswerKey* key, StudentGrade* grade)
{
    std::vector<std::string> lines;
    for (int i = 0; i < FormulaLines.count; i++)
        lines.push_back(FormulaLines.lines[i]);
    for (const KeyItem& item : key->items) {
        std::string text = item.line <= (int)lines.size() ? lines[item.line - 1] : "";
        grade->items.push_back(GradeTranslatedLine(item, text, grade->name));
    }
}

StudentGrade GradeStudentFile(const char* path, GradeMode mode, const AnswerKey* key)
{
    StudentGrade grade;
    grade.name = path;
    Session session;
    if (!session.Load(path, &grade.problem))
        return grade;
    grade.read = true;
    if (mode == GRADE_ALL_TRUE) {
        for (int i = 0; i < FormulaLines.count; i++)
            if (!IsBlankLine(FormulaLines.lines[i]))
                grade.items.push_back(GradeOwnLine(i + 1, FormulaLines.lines[i]));
    } else if (mode == GRADE_WORLD) {
        for (const KeyItem& item : key->items)
            grade.items.push_back(GradeKeyLine(item));
    } else {
        GradeTranslation(key, &grade);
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
    std::string block = student.name + "\n";
    if (!student.read)
        return block + "  읽을 수 없음: " + student.problem + "\n";
    block += "  맞음 " + std::to_string(student.right) + " / 전체 " + std::to_string(student.total) + "\n";
    for (const GradedItem& item : student.items) {
        if (item.mark == MARK_RIGHT)
            continue;
        const char* word = item.mark == MARK_UNDECIDED ? "판정 못함" : "틀림";
        block += "  " + std::to_string(item.line) + "행 " + word + ": " + item.text + " — " + item.reason + "\n";
        if (!item.world.empty())
            block += "    다른 세계: " + item.world + "\n";
    }
    return block;
}

std::string FormatGradeReport(const std::vector<StudentGrade>& students, const std::vector<int>& lines)
{
    std::string report;
    int read = 0;
    for (const StudentGrade& student : students) {
        report += StudentBlock(student) + "\n";
        read += student.read;
    }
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
        std::vector<std::string> row = {student.name};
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
