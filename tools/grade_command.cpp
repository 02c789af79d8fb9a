// SPDX-License-Identifier: GPL-3.0-or-later
// The grading command line (see grade_command.h): options, the files a
// folder holds, and where the report goes. The grading itself is grade.cpp.
#include "tools/grade_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/semfile.h"
#include "tools/grade.h"

const char GRADE_HELP_TEXT[] =
    "\n"
    "Grading a class:\n"
    "  quillo-check --all-true [--csv TABLE [--force]] [--timeout SECONDS]\n"
    "               [--follow-links] FILE|FOLDER...\n"
    "  quillo-check --key KEY.sem --world [--csv TABLE [--force]]\n"
    "               [--timeout SECONDS] [--follow-links] FILE|FOLDER...\n"
    "  quillo-check --key KEY.sem --translation [--worlds DIR] [--csv TABLE [--force]]\n"
    "               [--timeout SECONDS] [--follow-links] FILE|FOLDER...\n"
    "Each student's file is graded line by line:\n"
    "  --all-true     every non-blank line must be a sentence true in the\n"
    "                 student's own world\n"
    "  --world        each sentence line of KEY must have in the student's world\n"
    "                 the truth value it has in KEY's world (the student's own\n"
    "                 lines are not graded; KEY's other lines are named on\n"
    "                 standard error and not graded)\n"
    "  --translation  line N of the student's file must say the same as line N\n"
    "                 of KEY: the same truth value on every board on which both\n"
    "                 can be inspected. When they differ, a world in which they\n"
    "                 do is written as NAME-N.sem (for line N of NAME.sem, the\n"
    "                 student's line and KEY's) into DIR, or beside the student's\n"
    "                 file, with no permission that the student's file lacks. A\n"
    "                 file of that name that is not the world of the same two\n"
    "                 lines is never replaced: the world then goes to\n"
    "                 NAME-N (2).sem, NAME-N (3).sem...\n"
    "A FOLDER stands for its .sem files in the byte order of their names (for\n"
    "UTF-8 names, the order of the characters), without hidden files, KEY, and\n"
    "the worlds --translation wrote for a NAME.sem of the folder: a file named\n"
    "NAME-N.sem or NAME-N (K).sem that holds exactly two sentences with different\n"
    "truth values in its world, the first of them line N of NAME.sem. The report\n"
    "names each file left out.\n"
    "\n"
    "A student's file (in a FOLDER, or named) is read when it is a regular file,\n"
    "or a symbolic link that stays inside its folder and whose owner owns the\n"
    "file it leads to; any other link is left out and named in the report and\n"
    "on standard error, so that a link in a shared class folder cannot make the\n"
    "grading read, print or copy a file that is not the student's.\n"
    "--follow-links reads every link; a link that the kernel does not follow\n"
    "(another user's, in a sticky folder that all may write) is left out even so.\n"
    "\n"
    "Each graded line has 10 seconds, or --timeout SECONDS (decimals allowed;\n"
    "0 for no limit): a student's line (--all-true), a sentence of KEY in the\n"
    "student's world (--world), or a pair of lines, for all of its searches\n"
    "together (--translation). A line not decided in that time is undecided\n"
    "(?), neither right nor wrong. With --world, KEY's own sentences have the\n"
    "same time in KEY's world; one that runs out of it makes KEY unusable.\n"
    "\n"
    "The report, on standard output: for each student the file's name,\n"
    "\"맞음 N / 전체 M\" (M is the number of lines graded) and each wrong line\n"
    "with its reason; then, for each line, how many students got it right.\n"
    "With --csv TABLE, also a table for spreadsheet programs (UTF-8 with a byte\n"
    "order mark, RFC 4180 quoting): the header 파일,맞음,전체 and the graded\n"
    "lines' numbers, then a row per student: the name as given, N, M and for\n"
    "each line O (right), X (wrong), ? (undecided) or nothing (not graded); a\n"
    "file that cannot be read has its reason in the 맞음 column. A cell that\n"
    "begins with = + - @, a tab or a CR (a file named =1+1.sem) is written with\n"
    "an apostrophe first ('=1+1.sem), so that a spreadsheet shows it as text\n"
    "and runs no formula. TABLE is written only when no file of that name\n"
    "exists (else nothing is graded): to replace the table of an earlier run,\n"
    "add --force. It is written as a regular file only (a folder or a FIFO is\n"
    "refused at once), and a link in a shared sticky folder is followed only\n"
    "when the kernel would follow it.\n"
    "Names are shown as they are when they are UTF-8; a backslash is written\n"
    "\\\\, a line break or a tab \\n, \\r or \\t, any other control character\n"
    "\\xHH (or \\uHHHH for U+0080 to U+009F, U+2028 and U+2029), and each byte\n"
    "that is not UTF-8 \\xHH (caf\\xE9.sem), in the report and in the table.\n"
    "\n"
    "Exit status: 0 when every file was graded, whatever the scores; 2 when\n"
    "some file could not be read (the others are still graded), when a world\n"
    "or the table could not be written (named on standard error), when KEY is\n"
    "unreadable, damaged or unusable (nothing is graded), or when the command\n"
    "line was wrong. A file left out (a world, a link) does not change it.\n"
    "\n"
    "Example:\n"
    "  $ quillo-check --key key.sem --world --csv class3.csv class3\n"
    "  class3/김민수.sem\n"
    "    맞음 4 / 전체 5\n"
    "    2행 틀림: 삼각형(c) — 참이어야 하는데 세계에서 거짓\n";

static const char* const GRADE_OPTIONS[] = {"--all-true", "--key",   "--world",        "--translation",
                                            "--csv",      "--worlds", "--follow-links"};

// Compares whole arguments without parsing them, so an option's text counts even where ReadOptions
// would take it as the value of the option before it. The scan ends at "--", since what follows is
// a file name even when it looks like an option.
int IsGradeCommand(int argc, char** argv)
{
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++)
        for (const char* option : GRADE_OPTIONS)
            if (strcmp(argv[i], option) == 0)
                return 1;
    return 0;
}

struct GradeOptions {
    int allTrue = 0;
    int world = 0;
    int translation = 0;
    const char* key = nullptr;
    const char* csv = nullptr;
    const char* worlds = nullptr; // --worlds DIR
    int followLinks = 0;
    int force = 0; // --force: --csv may replace an existing file
    int timeoutMs = GRADE_DEFAULT_TIMEOUT_MS; // 0: no limit
    std::vector<const char*> paths;
};

// Returns 0, the failure value of ReadOptions, so that a caller can print and fail in one return
// statement.
static int UsageError(FILE* err, const std::string& message)
{
    fprintf(err, "quillo-check: %s\nTry 'quillo-check --help'.\n", message.c_str());
    return 0;
}

// SECONDS: 0 (no limit) or a number greater than 0 (decimals allowed) that
// fits in int milliseconds.
static int ReadSeconds(const char* text, int* milliseconds)
{
    char* end = nullptr;
    // strtod stops at the first character that is no part of a number: end == text means there was
    // no number at all, and *end != 0 that something follows it, as in "10s". It also reads "inf"
    // and "nan", which isfinite turns away. The upper bound of 2000000 seconds gives 2000000000
    // milliseconds, which still fits in a 32-bit int.
    double seconds = strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(seconds) || seconds < 0 || seconds > 2000000)
        return 0;
    *milliseconds = (int)std::ceil(seconds * 1000);
    return 1;
}

// Options and files may come in any order; after "--" every argument is a
// file. 1 when the command line makes sense, else 0 after a message.
static int ReadOptions(int argc, char** argv, GradeOptions* options, FILE* err)
{
    int onlyFiles = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        int hasValue = i + 1 < argc;
        if (onlyFiles || a[0] != '-' || a[1] == 0) {
            options->paths.push_back(a);
        } else if (strcmp(a, "--") == 0) {
            onlyFiles = 1;
        } else if (strcmp(a, "--all-true") == 0) {
            options->allTrue = 1;
        } else if (strcmp(a, "--world") == 0) {
            options->world = 1;
        } else if (strcmp(a, "--translation") == 0) {
            options->translation = 1;
        } else if (strcmp(a, "--follow-links") == 0) {
            options->followLinks = 1;
        } else if (strcmp(a, "--force") == 0) {
            options->force = 1;
        } else if (strcmp(a, "--key") == 0 || strcmp(a, "--csv") == 0 || strcmp(a, "--worlds") == 0) {
            if (!hasValue)
                return UsageError(err, std::string(a) + (a[2] == 'w' ? " needs a folder" : " needs a file name"));
            (a[2] == 'k' ? options->key : a[2] == 'c' ? options->csv : options->worlds) = argv[++i];
        } else if (strcmp(a, "--timeout") == 0) {
            if (!hasValue || !ReadSeconds(argv[++i], &options->timeoutMs))
                return UsageError(err, "--timeout needs a number of seconds (0 for no limit)");
        } else {
            return UsageError(err, std::string("unknown option ") + a);
        }
    }
    if (options->allTrue + options->world + options->translation != 1)
        return UsageError(err, "choose one exercise: --all-true, --key KEY.sem --world, or --key KEY.sem --translation");
    if (!options->allTrue && options->key == nullptr)
        return UsageError(err, std::string(options->world ? "--world" : "--translation") +
                                   " needs the answer key: --key KEY.sem");
    struct stat info;
    if (options->worlds != nullptr && !options->translation)
        return UsageError(err, "--worlds is for --translation only");
    if (options->worlds != nullptr && (stat(options->worlds, &info) != 0 || !S_ISDIR(info.st_mode)))
        return UsageError(err, std::string("--worlds ") + options->worlds + ": no such folder");
    if (options->allTrue && options->key != nullptr)
        return UsageError(err, "--all-true grades each file in its own world and takes no --key");
    if (options->paths.empty())
        return UsageError(err, "no files to grade");
    if (options->force && options->csv == nullptr)
        return UsageError(err, "--force is for --csv TABLE only");
    // Said before the grading, which may take long, rather than after it;
    // the writer refuses a file made meanwhile all the same.
    if (options->csv != nullptr && !options->force && lstat(options->csv, &info) == 0) {
        fprintf(err, "quillo-check: %s: the file exists (--force replaces it); nothing graded\n", options->csv);
        return 0;
    }
    return 1;
}

// The name must be longer than the extension, so ".sem" alone does not count; the case of the
// letters is ignored, so "A.SEM" does.
static int HasSemExtension(const char* name)
{
    size_t n = strlen(name);
    return n > 4 && strcasecmp(name + n - 4, ".sem") == 0;
}

// 1 when the folder's file `name` is a distinguishing world that
// --translation wrote for a student's file of the same folder (its name
// made from the student's, and its content the student's line and the
// key's, see IsDistinguishingWorldOf), no student's own; the owner's name
// and the line are then set.
static int IsWorldOfAnother(const GradeRun& run, const std::string& prefix, const std::string& name, const std::vector<std::string>& names,
                            std::string* owner, int* line)
{
    std::string stem;
    if (!ReadWorldFileName(name, &stem, line))
        return 0;
    for (const std::string& other : names)
        if (other != name && other.size() == stem.size() + 4 && other.compare(0, stem.size(), stem) == 0 &&
            IsDistinguishingWorldOf(run, prefix + name, prefix + other, *line)) {
            *owner = prefix + other;
            return 1;
        }
    return 0;
}

// Device and inode identify a file whatever path led to it, so the key is recognized through a
// link or another spelling of its path too.
static int SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A student's file as OpenStudentFile opens it: 1 when it may be read (or
// cannot be opened at all, which its grading then reports), with isKey set
// when it is the answer key; 0 when it is left out, with the reason.
static int MayBeRead(const GradeRun& run, const std::string& file, const struct stat* keyInfo, int* isKey, StudentFileAccess* access)
{
    int error = 0;
    *isKey = 0;
    int fd = OpenStudentFile(file, run.followLinks, access, &error);
    if (fd < 0)
        return *access == STUDENT_FILE_CANNOT_OPEN;
    struct stat info;
    *isKey = keyInfo != nullptr && fstat(fd, &info) == 0 && SameFile(info, *keyInfo);
    close(fd);
    return 1;
}

static void LeaveOut(const std::string& file, StudentFileAccess access, std::vector<SkippedWorld>* skipped, FILE* err)
{
    skipped->push_back({file, "", 0, LeftOutReason(access)});
    fprintf(err, "quillo-check: %s: %s\n", NameForReport(file).c_str(), LeftOutProblem(access));
}

// The students' files: each path as given, and in place of a folder its
// .sem files in the byte order of their names (for UTF-8 names, the order
// of the characters' code points), without hidden files (an interrupted
// save leaves one), the distinguishing worlds that --translation wrote
// for the folder's students (in skipped) and the answer key. A file that
// OpenStudentFile does not open (a link out of its folder, or another's)
// is left out too, in skipped with its reason, and named on err. 0 after a
// message when a folder cannot be listed or holds no .sem file.
static int CollectStudents(const GradeRun& run, const GradeOptions& options, std::vector<std::string>* files,
                           std::vector<SkippedWorld>* skipped, FILE* err)
{
    struct stat keyInfo;
    int haveKey = options.key != nullptr && stat(options.key, &keyInfo) == 0;
    int ok = 1;
    for (const char* path : options.paths) {
        struct stat info;
        if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) {
            int isKey = 0;
            StudentFileAccess access;
            if (MayBeRead(run, path, nullptr, &isKey, &access))
                files->push_back(path);
            else
                LeaveOut(path, access, skipped, err);
            continue;
        }
        DIR* dir = opendir(path);
        if (dir == nullptr) {
            fprintf(err, "quillo-check: %s: cannot list the folder: %s\n", NameForReport(path).c_str(),
                    strerror(errno));
            ok = 0;
            continue;
        }
        std::vector<std::string> names;
        while (struct dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' && HasSemExtension(entry->d_name))
                names.push_back(entry->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        std::string prefix = path;
        if (prefix.back() != '/')
            prefix += '/';
        // The links left out first: nothing of theirs is read, not even to
        // tell whether they are worlds.
        std::vector<std::string> readable;
        int added = 0;
        for (const std::string& name : names) {
            std::string file = prefix + name;
            int isKey = 0;
            StudentFileAccess access;
            if (!MayBeRead(run, file, haveKey ? &keyInfo : nullptr, &isKey, &access)) {
                LeaveOut(file, access, skipped, err);
                added++; // a file of the folder, though not graded
            } else if (!isKey) {
                readable.push_back(name);
            }
        }
        for (const std::string& name : readable) {
            std::string file = prefix + name;
            SkippedWorld world = {file, "", 0, ""};
            if (IsWorldOfAnother(run, prefix, name, readable, &world.owner, &world.line)) {
                skipped->push_back(world);
                continue;
            }
            files->push_back(file);
            added++;
        }
        if (added == 0) {
            fprintf(err, "quillo-check: %s: no .sem document to grade in the folder\n", NameForReport(path).c_str());
            ok = 0;
        }
    }
    return ok;
}

// Writes the table by the documents' safe writer: a regular file only, no
// wait, links followed only where the kernel follows them; an existing file
// only with --force.
static int WriteCsvFile(const char* path, const std::string& csv, int force, FILE* err)
{
    SaveOptions options;
    options.keepExisting = !force;
    if (SaveBytesFile(path, csv.data(), csv.size(), options))
        return 1;
    int error = LastSaveError();
    if (error == EEXIST)
        fprintf(err, "quillo-check: %s: the table was not written: the file exists (--force replaces it)\n", path);
    else
        fprintf(err, "quillo-check: %s: the table was not written: %s\n", path, strerror(error));
    return 0;
}

int RunGradeCommand(int argc, char** argv, FILE* out, FILE* err, const EvaluationClock& clock)
{
    GradeOptions options;
    if (!ReadOptions(argc, argv, &options, err))
        return 2;
    GradeMode mode = options.world ? GRADE_WORLD : options.translation ? GRADE_TRANSLATION : GRADE_ALL_TRUE;
    GradeRun run;
    run.timeoutMs = options.timeoutMs;
    run.clock = clock;
    run.worldsFolderSet = options.worlds != nullptr;
    run.worldsFolder = options.worlds != nullptr ? options.worlds : "";
    run.followLinks = options.followLinks != 0;

    AnswerKey key;
    if (options.key != nullptr) {
        std::string problem;
        std::vector<std::string> warnings;
        int loaded = LoadAnswerKey(run, options.key, mode, &key, &problem, &warnings);
        for (const std::string& warning : warnings)
            fprintf(err, "quillo-check: %s\n", warning.c_str());
        if (!loaded) {
            fprintf(err, "quillo-check: answer key %s: %s; nothing graded\n", options.key, problem.c_str());
            return 2;
        }
    }

    std::vector<std::string> files;
    std::vector<SkippedWorld> skipped;
    int status = CollectStudents(run, options, &files, &skipped, err) ? 0 : 2;
    if (mode == GRADE_TRANSLATION)
        DecideTranslationPairs(run, &key, files);
    std::vector<StudentGrade> students;
    for (const std::string& file : files) {
        students.push_back(GradeStudentFile(run, file.c_str(), mode, &key));
        const StudentGrade& student = students.back();
        if (!student.read) {
            fprintf(err, "quillo-check: %s: %s\n", NameForReport(file).c_str(), student.problem.c_str());
            status = 2;
        }
        for (const GradedItem& item : student.items)
            if (!item.unwritten.empty()) {
                fprintf(err, "quillo-check: %s:%d: the world was not written: %s\n", NameForReport(file).c_str(),
                        item.line, NameForReport(item.unwritten).c_str());
                status = 2;
            }
    }

    std::vector<int> lines = GradedLineNumbers(mode, &key, students);
    fputs(FormatGradeReport(students, lines, skipped).c_str(), out);
    if (options.csv != nullptr && !WriteCsvFile(options.csv, FormatGradeCsv(students, lines), options.force, err))
        status = 2;
    if (fflush(out) != 0) {
        fputs("quillo-check: cannot write the results\n", err);
        return 2;
    }
    return status;
}
