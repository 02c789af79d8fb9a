// SPDX-License-Identifier: GPL-3.0-or-later
// A report sink for tests: records every MyError report (fatal flag and text)
// while a ReportRecorder is alive, and puts the previous sink back after.
#pragma once

#include <string>
#include <vector>

#include "core/report.h"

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
    ReportRecorder() : previous(SetReportSink(RecordReport)) { RecordedReports().clear(); }
    ~ReportRecorder() { SetReportSink(previous); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    const std::vector<RecordedReport>& reports() const { return RecordedReports(); }
    void clear() { RecordedReports().clear(); }
};
