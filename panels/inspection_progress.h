// The window program's watch over long inspections: after half a second a
// small modal progress window with a 취소 button, the other windows
// repainting meanwhile; 취소 stops the inspection (core/fast_eval.h).
#pragma once

constexpr int PROGRESS_DELAY_MS = 500; // an inspection shorter than this shows nothing
constexpr int PROGRESS_EVENTS_MS = 20; // how often the pending events are handled meanwhile

// Installs the watch; the progress window's owner is MainWindow.
void InstallInspectionProgress();
