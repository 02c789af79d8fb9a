// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's watch over long inspections: after half a second a
// small modal progress window with a 취소 button, the other windows
// repainting meanwhile; 취소 stops the inspection (core/fast_eval.h). The
// same window watches a long search for a world (worlds/find_world.h).
#pragma once

#include "core/fast_eval.h"

constexpr int PROGRESS_DELAY_MS = 500; // an inspection shorter than this shows nothing
constexpr int PROGRESS_EVENTS_MS = 20; // how often the pending events are handled meanwhile

// Sets the watch in the document's context (DocumentContext); the progress
// window's owner is MainWindow.
void InstallInspectionProgress();

// The watch to hand to a search for a world: the same window, saying that a
// world is being looked for.
const EvaluationWatch* WorldSearchWatch();
