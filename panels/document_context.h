// SPDX-License-Identifier: GPL-3.0-or-later
// The document's evaluation context: the one the window program inspects,
// plays and searches in. No window code, so that the edit history (built
// without the GUI) keeps its world too.
#pragma once

#include "core/context.h"
#include "core/world.h"

// Made on first use and kept for the program's life: its world is the board
// the window shows and edits, its watch the inspection's progress window
// (InstallInspectionProgress), its sink MyError's (UserReportSink).
EvalContext& DocumentContext();

// The document's board: DocumentContext().world, by CellIndex.
extern World& RurAvezo;
