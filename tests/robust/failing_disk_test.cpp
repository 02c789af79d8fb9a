// Saving onto a failing disk, in the whole program: a fault at each of the
// writer's file calls in turn (open, fdopen, each write, flush, fsync,
// fclose, rename), a file system that is full, and a program killed in the
// middle of a save. Every failed save must show "Could not write file %s!",
// keep the edits counted as unsaved, and leave the previous file whole, byte
// for byte, with nothing beside it; a killed save must leave the previous
// file whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "document/commands.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "resources/menus.h"
#include "tests/robust/file_faults.h"
#include "tests/robust/robust_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"

extern char** environ;

namespace {

using namespace robust;

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Caption()
{
    char text[600];
    GetWindowCaption(MainWindow, text, sizeof text);
    return text;
}

class FailingDisk : public QuilloApp {
protected:
    ScratchFolder folder{"disk-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::string document = folder / "doc.sem";
    std::string previous = ExampleDocument();

    void SetUp() override
    {
        WriteBytes(document, previous);
        TestTakeBoxes();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }
    void TearDown() override
    {
        DisarmFault();
        QuilloApp::TearDown();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
    }
    // The document opened and edited: a line typed at the end of line 1.
    void StartEdited()
    {
        Start(document.c_str());
        ASSERT_TRUE(TestTakeBoxes().empty());
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
        TestKey(KEY_END, 0, "");
        TestType(" x");
        ProcessPendingEvents();
        ASSERT_EQ(DocumentModified, 1);
    }
    static MsgResult Command(int command)
    {
        MsgResult result = SendMessage(MainWindow, MSG_COMMAND, (WParam)command, 0);
        ProcessPendingEvents();
        return result;
    }
};

// Save, then Save As to a new name, each with a fault at every call in turn.
TEST_F(FailingDisk, AFaultAtEachFileCallOfASaveKeepsThePreviousFileWhole)
{
    StartEdited();
    const std::string caption = Caption();
    const std::vector<std::string> before = FilesIn(folder.path);
    std::set<std::string> failedCalls;
    int call = 1;
    for (;; call++) {
        ArmFault(call);
        MsgResult saved = Command(CMD_SAVE);
        DisarmFault();
        std::vector<TestBox> boxes = TestTakeBoxes();
        if (FaultPlan().calls < call) { // every call made, none failed: the save went through
            EXPECT_EQ(saved, 1);
            EXPECT_TRUE(boxes.empty());
            break;
        }
        const std::string& name = FaultPlan().names[(size_t)call - 1];
        SCOPED_TRACE("a fault at call " + std::to_string(call) + ", " + name);
        failedCalls.insert(name.substr(0, name.find(' ')));
        EXPECT_EQ(saved, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Could not write file doc.sem!");
        EXPECT_EQ(ReadBytes(document), previous);
        EXPECT_EQ(FilesIn(folder.path), before);
        EXPECT_EQ(DocumentModified, 1);
        EXPECT_EQ(Caption(), caption);
        ASSERT_LT(call, 1000) << "the save never ends";
    }
    EXPECT_EQ(failedCalls, (std::set<std::string>{"open", "fdopen", "write", "flush", "fsync", "fclose", "rename"}));
    // The lesson's lines, the separator and the 64 cells are written one by one.
    EXPECT_GT(call, 70);
    std::string saved = ReadBytes(document);
    EXPECT_NE(saved, previous);
    EXPECT_EQ(DocumentModified, 0);
    printf("faults in Save: %d file calls, each made to fail in turn\n", call - 1);

    // Save As to a name not yet taken: a failed write leaves no file at all.
    TestType("y");
    std::string fresh = folder / "fresh.sem";
    for (call = 1;; call++) {
        TestAnswerFileDialogs({fresh});
        ArmFault(call);
        MsgResult result = Command(CMD_SAVE_AS);
        DisarmFault();
        std::vector<TestBox> boxes = TestTakeBoxes();
        if (FaultPlan().calls < call) {
            EXPECT_EQ(result, 1);
            break;
        }
        SCOPED_TRACE("Save As, a fault at call " + std::to_string(call) + ", " + FaultPlan().names[(size_t)call - 1]);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Could not write file fresh.sem!");
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_EQ(FilesIn(folder.path), before);
        EXPECT_EQ(ReadBytes(document), saved);
        ASSERT_LT(call, 1000);
    }
    EXPECT_TRUE(fs::exists(fresh));
}

// Closing with unsaved edits, Yes, and a save that fails: the program stays.
TEST_F(FailingDisk, AFailedSaveAtThePromptKeepsTheProgramAndTheFile)
{
    StartEdited();
    TestAnswerBoxes({ANSWER_YES});
    ArmFault(1); // the open
    TestKey('X', ACCEL_ALT, "");
    ProcessPendingEvents();
    DisarmFault();
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Save current changes in doc.sem");
    EXPECT_EQ(boxes[1].text, "Could not write file doc.sem!");
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(ReadBytes(document), previous);
}

// The child program, with its standard output read line by line.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;

    explicit Child(const std::vector<std::string>& args)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::vector<char*> argv;
        std::string program = ROBUST_CHILD;
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        out = fdopen(pipeEnds[0], "r");
    }
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait();
        }
        if (out != nullptr)
            fclose(out);
    }
    // The next line of its output without the line end; "" at its end.
    std::string Line()
    {
        char line[512];
        if (out == nullptr || fgets(line, sizeof line, out) == nullptr)
            return "";
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    // Its exit status, or 128 + the signal that ended it.
    int Wait()
    {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(FailingDisk, ASaveIntoAFullFileSystemKeepsThePreviousFileWhole)
{
    fs::path mountPoint = folder.path / "tmpfs";
    fs::create_directories(mountPoint);
    Child child({"full-disk", mountPoint.string()});
    ASSERT_GT(child.pid, 0);
    for (std::string line; !(line = child.Line()).empty();)
        printf("%s\n", line.c_str());
    int status = child.Wait();
    if (status == 77)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(status, 0) << "see the child's reasons above";
}

TEST_F(FailingDisk, ASaveKilledHalfWayKeepsThePreviousFileWhole)
{
    // The calls of this save, as the child lists them when nothing stops it.
    std::vector<std::string> calls;
    {
        Child child({"stop-in-save", document, "0"});
        for (std::string line; !(line = child.Line()).empty();)
            if (line.rfind("call ", 0) == 0)
                calls.push_back(line.substr(line.find(' ', 5) + 1));
        ASSERT_EQ(child.Wait(), 0);
    }
    ASSERT_GT(calls.size(), 70u);
    std::string saved = ReadBytes(document);
    ASSERT_NE(saved, previous);

    // Killed at every call but the bulk of the writes: those at the start,
    // in the middle and at the end stand for them.
    std::vector<int> stops;
    int writes = 0;
    for (const std::string& name : calls)
        writes += name.rfind("write", 0) == 0;
    for (size_t i = 0; i < calls.size(); i++) {
        const std::string& name = calls[i];
        if (name.rfind("write", 0) != 0 || name == "write 1" || name == "write 2" ||
            name == "write " + std::to_string(writes / 2) || name == "write " + std::to_string(writes))
            stops.push_back((int)i + 1);
    }
    for (int stop : stops) {
        SCOPED_TRACE("killed at call " + std::to_string(stop) + ", " + calls[(size_t)stop - 1]);
        WriteBytes(document, previous);
        Child child({"stop-in-save", document, std::to_string(stop)});
        std::string line;
        while (!(line = child.Line()).empty() && line.rfind("stopped", 0) != 0) {
        }
        EXPECT_EQ(line, "stopped " + calls[(size_t)stop - 1]);
        kill(child.pid, SIGKILL);
        EXPECT_EQ(child.Wait(), 128 + SIGKILL);
        EXPECT_EQ(ReadBytes(document), previous);
        // What the killed save was writing may stay beside the file, never in
        // its place. It goes before the next kill, which would otherwise
        // find other calls (a new file beside it tries another name); the
        // last one stays, for the save below.
        if (stop != stops.back())
            for (const std::string& name : FilesIn(folder.path))
                if (name != "doc.sem")
                    fs::remove(folder.path / name);
    }
    // The file is sound, and a save after all this goes through.
    size_t leftovers = FilesIn(folder.path).size() - 1;
    StartEdited();
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Command(CMD_SAVE), 1);
    EXPECT_EQ(FilesIn(folder.path).size(), leftovers + 1);
    EXPECT_NE(ReadBytes(document), previous);
    printf("saves killed half-way: %zu, at the calls of a save of %zu calls; %zu unfinished file left beside it\n",
           stops.size(), calls.size(), leftovers);
}

} // namespace
