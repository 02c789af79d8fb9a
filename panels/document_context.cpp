// SPDX-License-Identifier: GPL-3.0-or-later
// The document's evaluation context, and its board under the name the panels
// and the shell give it.
#include "panels/document_context.h"

#include "document/user_report.h"

EvalContext& DocumentContext()
{
    static EvalContext* context = [] {
        EvalContext* made = new EvalContext(); // for the program's life: never released
        ClearGrid(made->world);
        made->sink = UserReportSink();
        return made;
    }();
    return *context;
}

World& RurAvezo = DocumentContext().world;
