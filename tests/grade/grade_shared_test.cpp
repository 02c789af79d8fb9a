// SPDX-License-Identifier: GPL-3.0-or-later
// quillo-check's grading and --find-world in folders that others share: a
// class folder where a student's file is a link to what the teacher keeps
// private, links planted by another user where the checker writes, the table
// written over what is already there, a FIFO or a folder in its place, names
// that are no UTF-8 or would forge a block of the report, cells that a
// spreadsheet would run as formulas, and a world that cannot be written.
// Tests that need two users run as root and skip otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/semfile.h"
#include "support/check_command.h"
#include "grade_fixture.h"
#include "support/cp949.h"
#include "support/other_user.h"
#include "support/scratch_folder.h"
#include "tools/csv_writer.h"
#include "tools/grade.h"

namespace {


void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
}

// A document of one line (UTF-8) in zoe.sem's world (a circle named a).
std::string DocumentWithLine(const char* line)
{
    return ReadFile(FIXTURE + "/class/zoe.sem").replace(45, 5, Cp949(line));
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

// quillo-check run in a child process, as `user` when it is given (and
// root may become it), ended should it still run after a minute: a run that
// waits for ever (an open of a FIFO) ends as status -2. The child writes
// what it printed into files of a folder that user owns.
CheckCommandRun RunCheckAs(const std::string& place, uid_t user, std::vector<std::string> arguments,
                           const std::function<int()>& setUp = {})
{
    std::string results = place + "/results-" + std::to_string(user) + "-" + std::to_string(rand());
    if (mkdir(results.c_str(), 0700) != 0 || (user != geteuid() && chown(results.c_str(), user, user) != 0))
        return {-1, "", "cannot make " + results};
    std::function<int()> body = [&] {
        alarm(60);
        if (setUp && !setUp())
            return 98;
        CheckCommandRun run = RunCheckInProcess(arguments);
        std::ofstream(results + "/out", std::ios::binary) << run.out;
        std::ofstream(results + "/err", std::ios::binary) << run.err;
        return run.status;
    };
    int status;
    if (user == geteuid()) {
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0)
            _exit(body());
        int how = 0;
        status = pid > 0 && waitpid(pid, &how, 0) == pid && WIFEXITED(how) ? WEXITSTATUS(how) : -2;
    } else {
        status = AsUser(user, body);
        if (status == -1)
            status = -2;
    }
    CheckCommandRun run = {status, ReadFile(results + "/out"), ReadFile(results + "/err")};
    std::filesystem::remove_all(results);
    return run;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The teacher's private key for next week, which a student links into the
// class folder: grading as the teacher leaves the link out, says why, and
// neither prints the key's lines nor writes a world holding them. In a
// sticky folder open to all, the kernel itself does not follow the link; in
// a folder of the class's own, the link leads out of it.
TEST(GradeSharedFolder, AStudentsLinkToTheTeachersPrivateFileIsLeftOut)
{
    SharedScratchFolder shared("quillo-grade-leak");
    if (!shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    std::string guard = KernelGuardsLinks();
    std::string keys = shared / "keys", work = shared / "teacher";
    ASSERT_EQ(mkdir(keys.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    std::string secret = "작다(a) ∧ 사각형(a)";
    WriteFile(keys + "/week5.sem", DocumentWithLine(secret.c_str()), 0600);
    WriteFile(work + "/key.sem", ReadFile(FIXTURE + "/translation-key.sem"), 0600);
    for (const std::string& folder : {keys, work, keys + "/week5.sem", work + "/key.sem"})
        ASSERT_EQ(chown(folder.c_str(), TEACHER, TEACHER), 0);
    struct Case {
        const char* folder;
        mode_t mode;
        const char* reason;
        const char* problem;
    } cases[] = {
        {"sticky", 01777, "공유 폴더에 다른 사용자가 만든 링크 (커널이 따라가지 않음)", "another user's link in a shared sticky folder"},
        {"class", 0777, "폴더 밖의 파일을 가리키는 링크", "a link that leads out of its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.mode & S_ISVTX && !guard.empty()) {
            ADD_FAILURE() << guard;
            continue;
        }
        std::string klass = shared / c.folder;
        ASSERT_EQ(mkdir(klass.c_str(), c.mode), 0);
        chmod(klass.c_str(), c.mode);
        std::string kim = DocumentWithLine("사각형(a)"); // read here: the checkout may be private
        ASSERT_EQ(AsUser(STUDENT_A,
                         [&] {
                             WriteFile(klass + "/kim.sem", kim);
                             return symlink((keys + "/week5.sem").c_str(), (klass + "/choi.sem").c_str());
                         }),
                  0);

        CheckCommandRun run = RunCheckAs(work, TEACHER, {"--key", work + "/key.sem", "--translation", klass});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(klass + "/choi.sem\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("채점하지 않음: " + klass + "/choi.sem — " + c.reason), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(klass + "/choi.sem: " + c.problem), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(klass + "/kim.sem\n  맞음 0 / 전체 5\n"), std::string::npos) << run.out;
        EXPECT_EQ(Names(klass), (std::vector<std::string>{"choi.sem", "kim-1.sem", "kim.sem"}));
    }
}

// Which links of a class folder are read, by their owner and where they
// lead, with and without --follow-links. The folder is not sticky here, so
// that the kernel follows every link and only the checker's rule decides.
TEST(GradeSharedFolder, ALinkIsReadWhenItStaysInsideAndItsOwnerOwnsTheFile)
{
    SharedScratchFolder shared("quillo-grade-links");
    if (!shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    std::string klass = shared / "class", home = shared / "home-a";
    ASSERT_EQ(mkdir(klass.c_str(), 0777), 0);
    chmod(klass.c_str(), 0777);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), STUDENT_A, STUDENT_A), 0);
    std::string document = DocumentWithLine("원(a)");
    ASSERT_EQ(AsUser(STUDENT_A,
                     [&] {
                         mkdir((klass + "/drafts").c_str(), 0755);
                         WriteFile(klass + "/drafts/kim.sem", document);
                         WriteFile(klass + "/kim.sem", document);
                         WriteFile(home + "/kim-home.sem", document);
                         return symlink("drafts/kim.sem", (klass + "/a-inside.sem").c_str()) |
                                symlink((home + "/kim-home.sem").c_str(), (klass + "/a-outside.sem").c_str()) |
                                symlink("drafts/../../class/kim.sem", (klass + "/a-round.sem").c_str());
                     }),
              0);
    ASSERT_EQ(AsUser(STUDENT_B, [&] { return symlink("kim.sem", (klass + "/b-to-kim.sem").c_str()); }), 0);

    struct Case {
        const char* name;
        const char* leftOut; // the report's reason, or null: graded
    } cases[] = {
        {"a-inside.sem", nullptr},
        {"a-outside.sem", "폴더 밖의 파일을 가리키는 링크"},
        {"a-round.sem", "폴더 밖의 파일을 가리키는 링크"}, // out and back in: the kernel says it leaves
        {"b-to-kim.sem", "링크의 주인과 링크가 가리키는 파일의 주인이 다름"},
        {"kim.sem", nullptr},
    };
    CheckCommandRun run = RunCheckAs(home, TEACHER, {"--all-true", klass});
    CheckCommandRun followed = RunCheckAs(home, TEACHER, {"--all-true", "--follow-links", klass});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(followed.status, 0) << followed.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = klass + "/" + c.name;
        std::string graded = file + "\n  맞음 1 / 전체 1\n";
        EXPECT_NE(followed.out.find(graded), std::string::npos) << followed.out;
        if (c.leftOut == nullptr) {
            EXPECT_NE(run.out.find(graded), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out.find(graded), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("채점하지 않음: " + file + " — " + c.leftOut), std::string::npos) << run.out;
        }
    }
    EXPECT_EQ(followed.out.find("채점하지 않음"), std::string::npos) << followed.out;
    EXPECT_NE(run.out.find("반 요약: 학생 2명\n"), std::string::npos) << run.out;
}

// Makes openat2 fail with ENOSYS in this process from now on, as on a
// kernel before 5.6: 1, or 0 when the filter could not be installed.
int WithoutOpenat2()
{
#ifdef SYS_openat2
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {(unsigned short)(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return 1;
#endif
}

// On a kernel without openat2 a link is followed only to another name of
// the same folder that is no link itself; every other link is left out.
TEST(GradeSharedFolder, WithoutOpenat2OnlyALinkToANameOfTheSameFolderIsRead)
{
    ScratchFolder scratch("quillo-grade-no-openat2");
    std::string klass = scratch / "class";
    std::filesystem::create_directories(klass + "/drafts");
    std::string document = DocumentWithLine("원(a)");
    WriteFile(klass + "/kim.sem", document);
    WriteFile(klass + "/drafts/lee.sem", document);
    WriteFile(scratch / "outside.sem", document);
    struct Case {
        const char* name;
        std::string target;
        int read;
    } cases[] = {
        {"a-sibling.sem", "kim.sem", 1},
        {"b-subfolder.sem", "drafts/lee.sem", 0},
        {"c-outside.sem", scratch / "outside.sem", 0},
        {"d-up.sem", "../class/kim.sem", 0},
        {"e-chain.sem", "a-sibling.sem", 0},
    };
    for (const Case& c : cases)
        ASSERT_EQ(symlink(c.target.c_str(), (klass + "/" + c.name).c_str()), 0);
    CheckCommandRun run = RunCheckAs(scratch.path, geteuid(), {"--all-true", klass}, WithoutOpenat2);
    ASSERT_NE(run.status, 98) << "no seccomp filter here";
    EXPECT_EQ(run.status, 0) << run.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = klass + "/" + c.name;
        EXPECT_EQ(run.out.find(file + "\n  맞음 1 / 전체 1\n") != std::string::npos, c.read) << run.out;
        EXPECT_EQ(run.out.find("채점하지 않음: " + file + " — 이 시스템에서 안전하게 따라갈 수 없는 링크") != std::string::npos,
                  !c.read)
            << run.out;
    }
}

// A distinguishing world holds the student's line: it is written with no
// permission the student's file lacks.
TEST(GradeSharedFolder, AWorldIsNoMoreOpenThanTheStudentsFile)
{
    ScratchFolder scratch("quillo-grade-mode");
    std::string folder = scratch / "class";
    std::filesystem::create_directory(folder);
    for (mode_t mode : {0600, 0640, 0644}) {
        SCOPED_TRACE(mode);
        std::string stem = folder + "/kim" + std::to_string(mode);
        WriteFile(stem + ".sem", DocumentWithLine("사각형(a)"), mode);
        mode_t previous = umask(022);
        CheckCommandRun run =
            RunCheckInProcess({"--key", FIXTURE + "/translation-key.sem", "--translation", stem + ".sem"});
        umask(previous);
        EXPECT_EQ(run.status, 0) << run.err;
        struct stat world;
        ASSERT_EQ(stat((stem + "-1.sem").c_str(), &world), 0) << run.out;
        EXPECT_EQ(world.st_mode & 0777, mode);
    }
}

// What is at --csv TABLE or at --find-world's --output PATH already: an
// existing file, a student's document among them, is kept unless --force;
// a FIFO or a folder is refused at once, with the reason, --force or not.
TEST(GradeOutputFiles, AnExistingFileIsKeptUnlessForcedAndNoFifoIsWaitedFor)
{
    ScratchFolder scratch("quillo-grade-outputs");
    std::string student = scratch / "kim.sem";
    WriteFile(student, DocumentWithLine("원(a)"));
    std::string kept = "a teacher's notes\n";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        int force;
        int written;       // 1: the table or world is there afterwards
        const char* error; // what standard error says, or null
    } cases[] = {
        {"notes.csv", [&](const std::string& p) { WriteFile(p, kept); }, 0, 0, "the file exists (--force replaces it)"},
        {"lee.sem", [&](const std::string& p) { WriteFile(p, DocumentWithLine("원(a)")); }, 0, 0, "(--force replaces it)"},
        {"notes.csv", [&](const std::string& p) { WriteFile(p, kept); }, 1, 1, nullptr},
        {"new.csv", [](const std::string&) {}, 0, 1, nullptr},
        {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, 0, 0, "exists"},
        {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, 1, 0, ": "},
        {"folder", [](const std::string& p) { mkdir(p.c_str(), 0755); }, 1, 0, "Is a directory"},
    };
    for (int findWorld = 0; findWorld <= 1; findWorld++)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(findWorld ? "--output " : "--csv ") + c.name + (c.force ? " --force" : ""));
            std::string path = scratch / c.name;
            std::filesystem::remove_all(path);
            c.make(path);
            struct stat info;
            std::string before = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? ReadFile(path) : "";
            std::vector<std::string> arguments = {"--csv", path, "--all-true", student};
            if (findWorld)
                arguments = {"--find-world", student, "--output", path};
            if (c.force)
                arguments.push_back("--force");
            CheckCommandRun run = RunCheckAs(scratch.path, geteuid(), arguments);
            ASSERT_NE(run.status, -2) << "the run did not end";
            EXPECT_EQ(run.status, c.written ? 0 : 2) << run.err;
            EXPECT_EQ(run.err.find("Success"), std::string::npos) << run.err;
            if (c.error != nullptr) {
                EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            }
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            if (c.written) {
                std::string bytes = ReadFile(path);
                EXPECT_TRUE(S_ISREG(info.st_mode));
                EXPECT_EQ(bytes.compare(0, findWorld ? 2 : 3, findWorld ? "**" : CSV_BYTE_ORDER_MARK), 0) << bytes;
            } else if (S_ISREG(info.st_mode)) {
                EXPECT_EQ(ReadFile(path), before);
            }
        }
}

// A link that another student planted in a shared sticky folder, where the
// teacher's run writes: at --find-world's --output PATH (even with --force),
// at its default NAME-world.sem, at --csv TABLE, and at a world's name in
// --worlds DIR. The teacher's file it leads to is never written.
TEST(GradeOutputFiles, ALinkPlantedByAnotherInAStickyFolderIsNotFollowed)
{
    SharedScratchFolder shared("quillo-grade-planted");
    if (!shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    std::string guard = KernelGuardsLinks();
    if (!guard.empty())
        GTEST_SKIP() << guard;
    std::string work = shared / "teacher", sticky = shared / "shared";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(sticky.c_str(), 01777), 0);
    chmod(sticky.c_str(), 01777);
    std::string grades = work + "/grades.txt", kept = "kim 90\nlee 85\n";
    WriteFile(grades, kept, 0600);
    WriteFile(work + "/key.sem", ReadFile(FIXTURE + "/translation-key.sem"), 0600);
    for (const std::string& path : {work, grades, work + "/key.sem"})
        ASSERT_EQ(chown(path.c_str(), TEACHER, TEACHER), 0);
    std::string document = DocumentWithLine("사각형(a)"); // read here: the checkout may be private
    ASSERT_EQ(AsUser(STUDENT_A, [&] { WriteFile(sticky + "/kim.sem", document); return 0; }), 0);
    ASSERT_EQ(AsUser(STUDENT_B,
                     [&] {
                         int made = 0;
                         for (const char* name : {"kim-world.sem", "out.sem", "class.csv", "kim-1.sem"})
                             made |= symlink(grades.c_str(), (sticky + "/" + name).c_str());
                         return made;
                     }),
              0);
    std::string kim = sticky + "/kim.sem";
    std::vector<std::vector<std::string>> runs = {
        {"--find-world", kim},
        {"--find-world", kim, "--output", sticky + "/out.sem", "--force"},
        {"--all-true", "--csv", sticky + "/class.csv", "--force", kim},
        {"--key", work + "/key.sem", "--translation", "--worlds", sticky, kim},
    };
    for (const std::vector<std::string>& arguments : runs) {
        std::string trace;
        for (const std::string& a : arguments)
            trace += a + " ";
        SCOPED_TRACE(trace);
        CheckCommandRun run = RunCheckAs(work, TEACHER, arguments);
        EXPECT_EQ(ReadFile(grades), kept) << run.out << run.err;
        if (arguments[0] != "--key") {
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_NE(run.err.find("writ"), std::string::npos) << run.err; // "cannot write", "not written"
            EXPECT_EQ(run.err.find("Success"), std::string::npos) << run.err;
        } else {
            // The link is no earlier world: the world goes to its next name.
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out.find("    다른 세계: " + sticky + "/kim-1 (2).sem\n"), std::string::npos) << run.out;
        }
    }
}

// File names that are no UTF-8, or that hold line breaks to forge a
// student's block: each student is one block of the report under a name of
// one line, and the table is valid UTF-8 with the same names.
TEST(GradeNames, ANameIsShownOnOneLineAsValidUtf8)
{
    ScratchFolder scratch("quillo-grade-forged");
    std::string folder = scratch / "class";
    std::filesystem::create_directory(folder);
    std::string forged = "evil\n  맞음 3 ∕ 전체 3\n\nlee.sem";
    std::string document = DocumentWithLine("원(a)");
    for (const std::string& name : {forged, std::string("caf\xE9.sem"), std::string("kim.sem")})
        WriteFile(folder + "/" + name, document);
    std::string csv = scratch / "class.csv";
    CheckCommandRun run = RunCheckInProcess({"--all-true", "--csv", csv, folder});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Count(run.out, "\n  맞음 "), 3u) << run.out; // one block each
    EXPECT_NE(run.out.find("\n\n" + folder + "/evil\\n  맞음 3 ∕ 전체 3\\n\\nlee.sem\n  맞음 1 / 전체 1\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(folder + "/caf\\xE9.sem\n  맞음 1 / 전체 1\n\n"), 0u) << run.out;
    std::string rows = RowsReadByPython(csv);
    EXPECT_NE(rows.find("[\"" + folder + "/caf\\\\xE9.sem\", \"1\", \"1\", \"O\"]\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("[\"" + folder + "/evil\\\\n  맞음 3 ∕ 전체 3\\\\n\\\\nlee.sem\", \"1\", \"1\", \"O\"]\n"),
              std::string::npos)
        << rows;
}

TEST(GradeNames, EscapesControlsAndBytesThatAreNoUtf8)
{
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"김민수.sem", "김민수.sem"},
        {"caf\xE9.sem", "caf\\xE9.sem"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"back\\slash\\xE9", "back\\\\slash\\\\xE9"}, // not the same as a byte E9
        {std::string("nul\0esc\x1B del\x7F", 13), "nul\\x00esc\\x1B del\\x7F"},
        {"c1\xC2\x85 ls\xE2\x80\xA8 ps\xE2\x80\xA9", "c1\\u0085 ls\\u2028 ps\\u2029"},
        {"overlong\xC0\xAF surrogate\xED\xA0\x80", "overlong\\xC0\\xAF surrogate\\xED\\xA0\\x80"},
        {"cut\xEA\xB9", "cut\\xEA\\xB9"},
        {"\xF0\x9F\x98\x80 beyond\xF4\x90\x80\x80", "\xF0\x9F\x98\x80 beyond\\xF4\\x90\\x80\\x80"},
        {"cp949 \xB1\xE8", "cp949 \\xB1\\xE8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameForReport(c.name), c.shown) << c.shown;
}

// Names that a spreadsheet would take for formulas are written as text, an
// apostrophe first inside the quotes; the rest as before.
TEST(CsvWriter, AFieldLikeAFormulaIsWrittenAsText)
{
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"=1+1.sem", "\"'=1+1.sem\""},
        {"=cmd|' -C calc'!A0.sem", "\"'=cmd|' -C calc'!A0.sem\""},
        {"+82.sem", "\"'+82.sem\""},
        {"-lee.sem", "\"'-lee.sem\""},
        {"@SUM(1+1)*cmd.sem", "\"'@SUM(1+1)*cmd.sem\""},
        {"\t=1.sem", "\"'\t=1.sem\""},
        {"\r=1.sem", "\"'\r=1.sem\""},
        {"=a,\"b\"", "\"'=a,\"\"b\"\"\""},
        {"a=1+1.sem", "a=1+1.sem"},
        {"class/=1+1.sem", "class/=1+1.sem"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(c.value), c.written) << c.value;

    // A class graded in its own folder, as `quillo-check --all-true *.sem`.
    ScratchFolder scratch("quillo-grade-formulas");
    WriteFile(scratch / "=1+1.sem", DocumentWithLine("원(a)"));
    WriteFile(scratch / "@SUM(1+1)*cmd.sem", DocumentWithLine("원(a)"));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(scratch.path.c_str()), 0);
    CheckCommandRun run = RunCheckInProcess({"--all-true", "--csv", "class.csv", "=1+1.sem", "@SUM(1+1)*cmd.sem"});
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RowsReadByPython(scratch / "class.csv"), "[\"파일\", \"맞음\", \"전체\", \"1\"]\n"
                                                       "[\"'=1+1.sem\", \"1\", \"1\", \"O\"]\n"
                                                       "[\"'@SUM(1+1)*cmd.sem\", \"1\", \"1\", \"O\"]\n");
}

// A world that cannot be written (a full disk, a folder the teacher may not
// write) is named on standard error, and the grading ends with status 2.
TEST(GradeWorldsNotWritten, AWorldNotWrittenIsNamedAndStatusTwo)
{
    ScratchFolder scratch("quillo-grade-unwritten");
    std::string student = scratch / "kim.sem";
    WriteFile(student, DocumentWithLine("사각형(a)"));
    std::string key = FIXTURE + "/translation-key.sem";
    static const SemFileCalls FULL_DISK = [] {
        SemFileCalls calls = DefaultSemFileCalls;
        calls.write = [](const void*, size_t, FILE*) { return errno = ENOSPC, (size_t)0; };
        calls.flush = [](FILE*) { return errno = ENOSPC, EOF; };
        return calls;
    }();
    const SemFileCalls* previous = SetSemFileCalls(&FULL_DISK);
    CheckCommandRun run = RunCheckInProcess({"--key", key, "--translation", student});
    SetSemFileCalls(previous);
    EXPECT_EQ(run.status, 2);
    std::string world = scratch / "kim-1.sem";
    EXPECT_NE(run.err.find(student + ":1: the world was not written: " + world + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("(세계를 쓰지 못함: " + world + ": "), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(scratch / "kim-1.sem"));

    SharedScratchFolder shared("quillo-grade-readonly");
    if (!shared.Problem().empty())
        GTEST_SKIP() << shared.Problem();
    std::string readOnly = shared / "worlds";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0755), 0);
    WriteFile(shared / "kim.sem", DocumentWithLine("사각형(a)"));
    WriteFile(shared / "key.sem", ReadFile(key));
    CheckCommandRun asNobody = RunCheckAs(shared.Path(), NOBODY,
                                          {"--key", shared / "key.sem", "--translation", "--worlds", readOnly,
                                           shared / "kim.sem"});
    EXPECT_EQ(asNobody.status, 2);
    EXPECT_NE(asNobody.err.find(":1: the world was not written: " + readOnly + "/kim-1.sem: Permission denied"),
              std::string::npos)
        << asNobody.err;
}

} // namespace
