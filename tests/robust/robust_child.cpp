// SPDX-License-Identifier: GPL-3.0-or-later
// The child program of the failing-disk tests: the whole program, headless,
// in a process of its own, for what a test process cannot do to itself.
//
//   robust_child full-disk <folder>
//       Mounts a small tmpfs of its own over <folder> (in a mount namespace
//       of its own, so nobody else sees it), puts a document there, fills the
//       file system (first its space, then its files), and saves an edited
//       document into it through the Save command. Each save must show
//       "Could not write file doc.sem!" and leave the previous file whole,
//       byte for byte, with no stray file beside it; once there is room
//       again, the save succeeds. Exit 0 when all held, 1 when not (the
//       reasons on standard error), 77 when no tmpfs could be mounted.
//
//   robust_child stop-in-save <document> <call>
//       Starts the program on <document>, types a line and saves it; the
//       writer's file call number <call> (1-based, see file_faults.h) stops
//       the program: it prints "stopped <name>" and waits to be killed. A
//       save that makes fewer calls prints "saved". Every call is listed on
//       standard output as "call <n> <name>" before "stopped"/"saved".
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/formula_lines.h"
#include "resources/menus.h"
#include "shell/document_commands.h"
#include "tests/robust/file_faults.h"
#include "tests/robust/robust_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"

namespace {

using namespace robust;

int Failures = 0;

void Check(bool holds, const std::string& what)
{
    if (!holds) {
        fprintf(stderr, "robust_child: %s\n", what.c_str());
        Failures++;
    }
}

int WriteFile(const char* path, const char* text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    ssize_t n = write(fd, text, strlen(text));
    close(fd);
    return n == (ssize_t)strlen(text);
}

// A tmpfs of `kilobytes` and `files` inodes over folder, seen by this
// process alone. Root needs only a mount namespace; anyone else first makes
// a user namespace in which they are root.
int MountPrivateTmpfs(const char* folder, int kilobytes, int files)
{
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return 0;
        char map[64];
        WriteFile("/proc/self/setgroups", "deny");
        snprintf(map, sizeof map, "0 %u 1", (unsigned)uid);
        if (!WriteFile("/proc/self/uid_map", map))
            return 0;
        snprintf(map, sizeof map, "0 %u 1", (unsigned)gid);
        if (!WriteFile("/proc/self/gid_map", map))
            return 0;
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return 0;
    char options[64];
    snprintf(options, sizeof options, "size=%dk,nr_inodes=%d", kilobytes, files);
    return mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
}

// Writes filler until the file system has no room left for data.
void FillSpace(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    static char block[4096];
    memset(block, 'f', sizeof block);
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
}

// Creates empty files until the file system has no file left to give.
int FillFiles(const std::string& folder)
{
    int made = 0;
    for (;; made++) {
        std::string name = folder + "/empty-" + std::to_string(made);
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            break;
        close(fd);
    }
    return made;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// One save of the edited document; checks that it failed as it should.
void SaveFails(const std::string& document, const std::string& previous, const char* situation)
{
    std::string folder = fs::path(document).parent_path().string();
    size_t filesBefore = FilesIn(folder).size();
    TestTakeBoxes();
    MsgResult saved = SendMessage(MainWindow, MSG_COMMAND, CMD_SAVE, 0);
    ProcessPendingEvents();
    std::vector<TestBox> boxes = TestTakeBoxes();
    std::string where = std::string(" (") + situation + ")";
    Check(saved == 0, "the save reported success" + where);
    Check(boxes.size() == 1 && boxes[0].text == "Could not write file doc.sem!",
          "the save did not show exactly \"Could not write file doc.sem!\"" + where);
    Check(ReadBytes(document) == previous, "the previous file is no longer whole" + where);
    Check(FilesIn(folder).size() == filesBefore, "the save left a file behind" + where);
    Check(DocumentModified == 1, "the edits are no longer counted as unsaved" + where);
}

// On the tmpfs just mounted over folder.
int FullDisk(const std::string& folder)
{
    std::string document = folder + "/doc.sem";
    std::string previous = ExampleDocument();
    WriteBytes(document, previous);
    Check(ReadBytes(document) == previous, "the document could not be put on the tmpfs");

    StartProgram(document.c_str());
    Check(TestTakeBoxes().empty(), "starting on the document showed a box");
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    TestKey(KEY_END, 0, "");
    TestType(" x");
    Check(DocumentModified == 1, "typing did not count as an edit");

    FillSpace(folder + "/filler");
    SaveFails(document, previous, "no space left");
    fs::remove(folder + "/filler");
    int made = FillFiles(folder);
    SaveFails(document, previous, "no file left");
    for (int i = 0; i < made; i++)
        fs::remove(folder + "/empty-" + std::to_string(i));

    // Room again: the same save goes through.
    TestTakeBoxes();
    MsgResult saved = SendMessage(MainWindow, MSG_COMMAND, CMD_SAVE, 0);
    ProcessPendingEvents();
    Check(saved == 1 && TestTakeBoxes().empty(), "the save failed once there was room again");
    std::string now = ReadBytes(document);
    Check(now != previous && now.find(" x\r\n") != std::string::npos, "the saved file lacks the edit");
    Check(FilesIn(folder).size() == 1, "the successful save left a file behind");
    StopProgram();
    printf("full disk: two failed saves and one save after room was made%s\n", Failures ? ", with failures" : "");
    return Failures == 0 ? 0 : 1;
}

void StopAndWait(const std::string& name)
{
    printf("stopped %s\n", name.c_str());
    fflush(stdout);
    for (;;)
        pause();
}

int StopInSave(const std::string& document, int call)
{
    StartProgram(document.c_str());
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 4, 4);
    TestKey(KEY_END, 0, "");
    TestType(" x");
    ArmFault(call, StopAndWait);
    MsgResult saved = SendMessage(MainWindow, MSG_COMMAND, CMD_SAVE, 0);
    DisarmFault();
    int n = 0;
    for (const std::string& name : FaultPlan().names)
        printf("call %d %s\n", ++n, name.c_str());
    printf(saved == 1 ? "saved\n" : "failed\n");
    fflush(stdout);
    StopProgram();
    return saved == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: robust_child full-disk <folder> | stop-in-save <document> <call>\n");
        return 2;
    }
    std::string mode = argv[1];
    // The namespaces must be made while this process has one thread, that
    // is before the window system starts.
    if (mode == "full-disk" && !MountPrivateTmpfs(argv[2], 64, 200)) {
        fprintf(stderr, "robust_child: no tmpfs of its own (%s); skipped\n", strerror(errno));
        return 77;
    }
    char* args[] = {argv[0], nullptr};
    int one = 1;
    if (PlatformInit(one, args) != 0)
        return 2;
    if (mode == "full-disk")
        return FullDisk(argv[2]);
    if (mode == "stop-in-save" && argc >= 4)
        return StopInSave(argv[2], atoi(argv[3]));
    return 2;
}
