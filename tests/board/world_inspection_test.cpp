// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is that what the student builds with the mouse is
// the world that an inspection sees: a world made by dragging and by the
// pop-up menu (mouse_world.h), then sentences about it with their truth.
#include "board_host.h"
#include "mouse_world.h"
#include "../support/report_recorder.h"

namespace {

TEST_F(BoardTest, InspectionSeesTheWorldBuiltWithTheMouse) {
    mouse_world::Build(panel);
    mouse_world::ExpectWorld();
    ReportRecorder recorder;
    mouse_world::ExpectInspections();
    EXPECT_EQ(recorder.reports().size(), 0u);
}

} // namespace
