// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the reports' formatting, the core's (Report, to
// an evaluation context's sink) and MyError's: bounded to the buffer, the
// 400-byte limit and its fatal overflow, and the sinks that receive reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/report.h"
#include "document/user_report.h"
#include "support/report_recorder.h"

namespace {

TEST(Report, TextsUpToTheLimitAreShownWholeLongerOnesOverflow)
{
    const struct { int length; int fatalIn; int fatalOut; bool whole; } rows[] = {
        {0, 0, 0, true},   {1, 1, 1, true},    {398, 0, 0, true}, {399, 0, 0, true},
        {399, 1, 1, true}, {400, 0, 1, false}, {403, 0, 1, false}, {404, 0, 1, false},
        {5000, 0, 1, false},
    };
    ReportRecorder recorder;
    for (int road = 0; road < 2; road++)
        for (const auto& r : rows) {
            SCOPED_TRACE((road ? "Report, length " : "MyError, length ") + std::to_string(r.length));
            std::string value(r.length, 'k');
            recorder.clear();
            if (road)
                Report(TestContext(), r.fatalIn, "%s", value.c_str());
            else
                MyError(r.fatalIn, "%s", value.c_str());
            ASSERT_EQ(recorder.reports().size(), 1u);
            EXPECT_EQ(recorder.reports()[0].fatal, r.fatalOut);
            EXPECT_EQ(recorder.reports()[0].text, r.whole ? value : "Buffer overflow in MyError()");
        }
}

TEST(Report, LimitCountsFormattedBytesAndTwoByteCharacters)
{
    ReportRecorder recorder;
    // 199 two-byte characters and one %d of one digit: 399 bytes.
    std::string korean;
    for (int i = 0; i < 199; i++)
        korean += "\xBF\xF8"; /* 원 */
    MyError(0, "%s%d", korean.c_str(), 7);
    // Only 201 characters, so a limit that counted characters would let this text through.
    MyError(0, "%s%d", korean.c_str(), 17); // 400 bytes
    ASSERT_EQ(recorder.reports().size(), 2u);
    EXPECT_EQ(recorder.reports()[0].text, korean + "7");
    EXPECT_EQ(recorder.reports()[0].fatal, 0);
    EXPECT_EQ(recorder.reports()[1].text, "Buffer overflow in MyError()");
    EXPECT_EQ(recorder.reports()[1].fatal, 1);
}

TEST(Report, FormatReportNeverWritesPastTheBuffer)
{
    // The 16 bytes beyond the buffer keep their '#' unless something writes past its end.
    char buffer[MYERROR_BUFFER_SIZE + 16];
    memset(buffer, '#', sizeof buffer);
    std::string value(1000, 'z');
    EXPECT_EQ(FormatReport(buffer, 0, "%s %d", value.c_str(), -5), 1);
    EXPECT_STREQ(buffer, "Buffer overflow in MyError()");
    for (size_t i = MYERROR_BUFFER_SIZE; i < sizeof buffer; i++)
        EXPECT_EQ(buffer[i], '#') << i;
    // These 23 characters land on the 28 of the overflow message, so the comparison also needs the
    // new terminator.
    EXPECT_EQ(FormatReport(buffer, 0, "label=%d is impossible.", -3), 0);
    EXPECT_STREQ(buffer, "label=-3 is impossible.");
}

TEST(Report, SinkIsReplacedAndRestoredAndNoSinkDropsReports)
{
    ReportSink before = SetReportSink(nullptr);
    MyError(1, "dropped"); // no sink: nothing happens
    {
        ReportRecorder recorder;
        MyError(0, "%d,%d", 1, 2);
        ASSERT_EQ(recorder.reports().size(), 1u);
        EXPECT_EQ(recorder.reports()[0].text, "1,2");
    }
    // The recorder's scope has ended, so the sink found here must be the null set at the start.
    EXPECT_EQ(SetReportSink(before), nullptr);
}

// A context's reports go to its own sink and nowhere else: not to another
// context's, not to MyError's; a context without a sink drops them.
TEST(Report, EachContextReportsToItsOwnSink)
{
    ReportRecorder recorder; // MyError's sink and the test's context's
    std::vector<std::string> heard;
    EvalContext other;
    other.sink = [&heard](int fatal, const char* text) { heard.push_back(std::to_string(fatal) + text); };
    Report(other, 0, "%s %d", "other", 1);
    EvalContext silent;
    Report(silent, 1, "dropped");
    EXPECT_TRUE(recorder.reports().empty());
    EXPECT_EQ(heard, std::vector<std::string>{"0other 1"});
    Report(TestContext(), 1, "mine");
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].text, "mine");
    EXPECT_EQ(heard.size(), 1u);
}

} // namespace
