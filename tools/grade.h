// SPDX-License-Identifier: GPL-3.0-or-later
// Grading a class's .sem documents: the exercises a teacher gives with a
// world of shapes, each student's file graded line by line with the reason
// for every wrong answer, and the class's report (readable, or CSV for a
// spreadsheet).
//
//   make them true (GRADE_ALL_TRUE): each non-blank line of the student's
//     file must be a sentence true in the student's own world;
//   build the world (GRADE_WORLD): each sentence line of the answer key must
//     have in the student's world the truth value it has in the key's world;
//   translate (GRADE_TRANSLATION): line N of the student's file must say the
//     same as line N of the key: the same truth value on every board on
//     which both can be inspected (the empty board included). The world
//     engine looks for a board on which they differ, with as few objects as
//     it can (it starts from the empty board); that board is written as a
//     document of its own (the student's line and the key's), for the
//     student to open.
//
// The documents are read one after the other, their lines into the one
// document of the process and their grids into evaluation contexts of the
// grading's own; nothing here shows a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/world.h"

enum GradeMode : int {
    GRADE_ALL_TRUE = 0,
    GRADE_WORLD = 1,
    GRADE_TRANSLATION = 2,
};

// How one graded item came out; the CSV writes these characters.
enum ItemMark : char {
    MARK_RIGHT = 'O',
    MARK_WRONG = 'X',
    MARK_UNDECIDED = '?', // the inspection or the search was stopped, or the search could not decide
};

struct GradedItem {
    int line;           // the line's number, from 1 among all lines
    ItemMark mark;
    std::string text;   // the line graded (the student's, or the key's), UTF-8, trimmed
    std::string reason; // why it is not right, UTF-8; empty when right
    std::string world;  // GRADE_TRANSLATION, wrong: the distinguishing world's document, or empty
    std::string unwritten; // GRADE_TRANSLATION: the world that could not be written and why, or empty
};

struct StudentGrade {
    std::string name;     // the path as given
    bool read = false;    // false: the file could not be read, see problem
    std::string problem;  // why it could not be read (English, as quillo-check says it)
    int right = 0;        // N: items right
    int total = 0;        // M: items graded
    std::vector<GradedItem> items; // in line order
};

// One sentence of the answer key and its truth value in the key's world.
struct KeyItem {
    int line;
    std::string text; // cp949, as in the file
    int isTrue; // GRADE_WORLD: its value in the key's world
};

struct AnswerKey {
    std::string name;
    std::vector<KeyItem> items;
    std::vector<Cell> board; // the key's world
};

// The time limit: the longest the inspection of one graded line may take
// (GRADE_ALL_TRUE: each line of the student's; GRADE_WORLD: each sentence
// of the key, in the key's world and in the student's), or, with
// GRADE_TRANSLATION, all the searches for a world of one pair together.
// An item stopped by it is undecided. 0: no limit.
constexpr int GRADE_DEFAULT_TIMEOUT_MS = 10000;

struct GradeVerdicts; // the translations' verdicts found so far (grade.cpp)
struct GradeContexts; // the contexts kept for the run's files (grade.cpp)

// One grading run: its settings, and what it has found so far (the
// translations' verdicts, so that students who write the same line get the
// same answer without a second search; loading the key empties them). Every
// function below that grades takes it, and reads nothing else that another
// run could change: two runs may go on side by side.
struct GradeRun {
    int timeoutMs = GRADE_DEFAULT_TIMEOUT_MS;
    EvaluationClock clock;        // the time of the inspections and of the pairs' limit; empty: the steady clock
    bool worldsFolderSet = false; // the distinguishing worlds go into worldsFolder, else beside each student's file
    std::string worldsFolder;
    bool followLinks = false;     // every link followed, as a plain open does (see OpenStudentFile)
    int threads = 0;              // the threads that decide the translation pairs; 0: one per processor this process may use
    std::shared_ptr<GradeVerdicts> verdicts; // made on first use
    // The evaluation contexts the run's files are inspected in, kept from one
    // file to the next on the run's own thread (grade.cpp): made and filled as
    // files are read, also through a const run.
    mutable std::shared_ptr<GradeContexts> contexts;
};

// Reads the answer key at path. For GRADE_WORLD its lines are inspected in
// its own world, and lines that are no sentence are not graded; each gets a
// warning ("KEY:N: ...") in warnings. For GRADE_TRANSLATION every non-blank
// line is an item and must be a sentence (its names need not be borne). Returns 1; or 0 with problem set (in English,
// without the key's name) when the key
// cannot be read, is damaged, has a sentence that cannot be inspected in
// its world, or has no sentence at all.
int LoadAnswerKey(GradeRun& run, const char* path, GradeMode mode, AnswerKey* key, std::string* problem, std::vector<std::string>* warnings);

// Grades the student's file at path. key is used by GRADE_WORLD and
// GRADE_TRANSLATION. For GRADE_TRANSLATION the distinguishing worlds are
// written into the run's worlds folder (--worlds), or beside the
// student's file, as NAME-N.sem for line N of NAME.sem. A file already
// there is replaced only when it is the world of the same two lines (an
// earlier run's); else the world goes to NAME-N (2).sem, NAME-N (3).sem...,
// the first that is free or holds that same world.
StudentGrade GradeStudentFile(GradeRun& run, const char* path, GradeMode mode, const AnswerKey* key);

// 1 when name is a world's name as GradeStudentFile gives them, NAME-N.sem
// or NAME-N (K).sem: ownerStem is then NAME and line N.
int ReadWorldFileName(const std::string& name, std::string* ownerStem, int* line);

// 1 when the document at path is a distinguishing world written for line
// `line` of the student's file at owner: two lines, both sentences with
// different truth values in its world, the first of them the owner's line
// byte for byte. Replaces the document in memory.
int IsDistinguishingWorldOf(const GradeRun& run, const std::string& path, const std::string& owner, int line);

// A file of a folder that is not graded: a distinguishing world of line
// `line` of the student's file owner; or, when reason is not empty, a file
// left out for that reason (UTF-8, for the report), as a link that
// OpenStudentFile does not follow.
struct SkippedWorld {
    std::string path;
    std::string owner;
    int line;
    std::string reason;
};

// How a student's file may be read. Grading reads a student's file (and
// whatever else it finds in a class's folder) only when it is a regular
// file, or a symbolic link that stays inside its folder (the folder of the
// name, subfolders included) and whose owner owns the file it leads to:
// another's link in a shared folder could otherwise make the grading read,
// report and copy into worlds a file the link's owner may not read.
// The kernel resolves the link (openat2 with RESOLVE_BENEATH), and the file
// is read from what was opened. A kernel without openat2 follows only a link
// to a name of the same folder. Where the kernel itself refuses to follow a
// link (fs.protected_symlinks: another user's link in a sticky folder that
// all may write), the link is left out for that reason, --follow-links or not. followLinks (--follow-links, the run's
// followLinks) follows every link, as a plain open does.
enum StudentFileAccess : int {
    STUDENT_FILE_OPENED = 0,
    STUDENT_FILE_CANNOT_OPEN = 1,      // see the error
    STUDENT_FILE_LINK_LEAVES = 2,      // a link that leads out of the folder
    STUDENT_FILE_LINK_OTHER_OWNER = 3, // a link whose owner does not own its file
    STUDENT_FILE_LINK_UNSAFE = 4,      // no openat2, and a link that this cannot follow safely
    STUDENT_FILE_LINK_GUARDED = 5,     // another's link in a sticky shared folder, which the kernel does not follow
};

// Opens the student's file at path for reading (without waiting: a FIFO
// opens at once). Returns the descriptor, with access STUDENT_FILE_OPENED;
// or -1, with access saying why and, for STUDENT_FILE_CANNOT_OPEN, error
// the errno.
int OpenStudentFile(const std::string& path, int followLinks, StudentFileAccess* access, int* error);

// Why a file OpenStudentFile would not open is left out, in Korean for the
// report; and in English for standard error and the table.
const char* LeftOutReason(StudentFileAccess access);
const char* LeftOutProblem(StudentFileAccess access);

// A file's name (any bytes) as the report and the table show it: valid
// UTF-8 stays as it is, but for control characters and the backslash,
// written as escapes: \\ for a backslash, \n \r \t, \xHH for any other
// control byte (below 0x20, and 0x7F) and for each byte that is not part of
// valid UTF-8 (caf\xE9.sem), \uHHHH for the other control characters and
// line breaks (U+0080 to U+009F, U+2028, U+2029). The result is valid UTF-8
// on one line, and two different names never give the same text.
std::string NameForReport(const std::string& name);

// GRADE_TRANSLATION: decides at once every pair of a key line and a line of
// one of the files, on a pool of threads (the run's), one per processor this process may
// use, for GradeStudentFile to find decided (without it, each pair is
// decided when it is first graded). The verdicts are the same either way.
void DecideTranslationPairs(GradeRun& run, const AnswerKey* key, const std::vector<std::string>& files);

// The line numbers that make the report's columns: the key's items for
// GRADE_WORLD and GRADE_TRANSLATION; for GRADE_ALL_TRUE every line graded in some
// student's file. Ascending.
std::vector<int> GradedLineNumbers(GradeMode mode, const AnswerKey* key, const std::vector<StudentGrade>& students);

// The readable report, UTF-8: one block per student, the folders' files
// left out (distinguishing worlds, links not followed), then the class's
// summary (how many students got each line right). Every name is written
// as NameForReport gives it.
std::string FormatGradeReport(const std::vector<StudentGrade>& students, const std::vector<int>& lines,
                              const std::vector<SkippedWorld>& skipped = {});

// The CSV table, byte order mark first: header 파일,맞음,전체 and the line
// numbers, then one row per student (O, X, ? or empty per line); a file
// that could not be read has its reason in the 맞음 column. The names are
// NameForReport's.
std::string FormatGradeCsv(const std::vector<StudentGrade>& students, const std::vector<int>& lines);

