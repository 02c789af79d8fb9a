// SPDX-License-Identifier: GPL-3.0-or-later
// The 게임 menu's commands that look for a world: the nearest board on which
// the current line has its other truth value, or on which every sentence
// line is true, shown on the board as a proposal that the student keeps or
// leaves. The search is the world engine's (worlds/find_world.h).
#pragma once

#include "platform/platform.h"
#include "worlds/find_world.h"

// 게임 - the nearest world where the current line has the other truth value
// than it has now (allTrue 0), or where every sentence line is true
// (allTrue 1). A current line that cannot be inspected is reported as the
// inspection reports it, and nothing more; one that is no sentence gets a
// box. A long search shows the progress window, whose 취소 leaves
// everything as it was. A world found is shown as a proposal; when none
// exists, or the search fails, a box says so.
void RunFindWorldCommand(WindowHandle main, int allTrue);

// What the window's world searches take besides the document's clock,
// which each search takes from DocumentContext(): the program leaves the
// defaults; a test may spoil the proposals (proposalFilter).
WorldSearchSettings& WindowWorldSearchSettings();

// 게임 - the proposal replaces the student's board (keep 1), or the board
// shows the student's own world again (keep 0); either way the board and
// the editor take edits again. Without a proposal shown, nothing happens.
void EndProposal(int keep);

// 1 while a proposal is shown.
int ProposalShown();
