// SPDX-License-Identifier: GPL-3.0-or-later
// A report sink for tests: records every report (fatal flag and text) made
// through MyError or in the test's evaluation context while a ReportRecorder
// is alive, and puts the previous sinks back after.
#pragma once

#include <string>
#include <vector>

#include "document/user_report.h"
#include "tests/support/test_context.h"

struct RecordedReport {
    int fatal;        // the flag the sink received
    std::string text; // the cp949 text as shown
};

inline std::vector<RecordedReport>& RecordedReports()
{
    static std::vector<RecordedReport> reports;
    return reports;
}

inline void RecordReport(int fatal, const char* text)
{
    RecordedReports().push_back({fatal, text});
}

struct ReportRecorder {
    ReportSink previous;
    ContextSink previousInContext;
    ReportRecorder() : previous(SetReportSink(RecordReport)), previousInContext(TestContext().sink)
    {
        TestContext().sink = RecordReport;
        RecordedReports().clear();
    }
    ~ReportRecorder()
    {
        TestContext().sink = previousInContext;
        SetReportSink(previous);
    }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    const std::vector<RecordedReport>& reports() const { return RecordedReports(); }
    void clear() { RecordedReports().clear(); }
};
