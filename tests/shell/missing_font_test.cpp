// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the program started where the panels' font,
// NanumGothicCoding, is not installed: it still starts and works, and it
// says once, on standard error and in a box, what is missing and how to
// install it. ctest runs these tests twice (tests/shell/CMakeLists.txt):
// with fontconfig pointed at a setup of no fonts at all
// (QUILLO_TEST_FONTS=none) and on the machine's fonts
// (QUILLO_TEST_FONTS=installed), where nothing is said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panels/editor_model.h"
#include "panels/handles.h"
#include "platform/testing.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/watchdog.h"

namespace {

// What the program writes on standard error meanwhile.
class StandardErrorCatch {
public:
    StandardErrorCatch() : folder_("quillo-stderr"), path_(folder_ / "stderr")
    {
        std::fflush(stderr);
        saved_ = dup(2);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StandardErrorCatch() { Take(); }
    // Ends the catch; what was written.
    std::string Take()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    ScratchFolder folder_;
    std::string path_;
    int saved_ = -1;
};

int CountOf(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        n++;
    return n;
}

const char LINE[] = "Quillo: the font NanumGothicCoding is not installed, so characters show as boxes; "
                    "install it (Debian: sudo apt install fonts-nanum-coding)\n";
const char BOX[] = "글꼴 NanumGothicCoding이 설치되어 있지 않아서 글자가 네모로 보이거나 칸이 맞지 않습니다.\n\n"
                   "이 글꼴은 fonts-nanum-coding 꾸러미에 있습니다. Debian에서는 이렇게 설치합니다:\n\n"
                   "    sudo apt install fonts-nanum-coding\n\n"
                   "설치한 다음 Quillo를 다시 시작하세요.";

using MissingFont = QuilloApp;

TEST_F(MissingFont, TheProgramStartsAndSaysOnceWhatIsMissing)
{
    const char* fonts = std::getenv("QUILLO_TEST_FONTS");
    ASSERT_NE(fonts, nullptr) << "run by ctest, which says whether the fonts are there";
    bool missing = std::string(fonts) == "none";

    StandardErrorCatch err;
    {
        Watchdog guard("starting the program");
        Start();
    }
    std::string said = err.Take();
    ASSERT_TRUE(IsWindow(MainWindow));
    std::vector<TestBox> boxes = TestTakeBoxes();
    if (missing) {
        EXPECT_EQ(CountOf(said, LINE), 1) << said;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(Utf8(boxes[0].text), BOX);
        EXPECT_EQ(boxes[0].caption, "Quillo");
        EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    } else {
        EXPECT_EQ(CountOf(said, "Quillo: the font"), 0) << said;
        EXPECT_TRUE(boxes.empty());
    }

    // The program works all the same: a line typed goes into the editor.
    SetFocus(FormulaWindow);
    TestType("x");
    ProcessPendingEvents();
    EXPECT_STREQ(CurrentLine, "x");

    // The next start in the same process says nothing more.
    StopProgram();
    StandardErrorCatch again;
    Start();
    EXPECT_EQ(CountOf(again.Take(), "Quillo: the font"), 0);
    EXPECT_TRUE(TestTakeBoxes().empty());
}

} // namespace
