// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation game's command in the main window's 게임 menu: whether the
// current line may be played, and opening or ending its game. The game and
// its window are the panels' (panels/game_window.h), the rules core/'s.
#pragma once

#include "platform/platform.h"

// 게임 - 평가 게임 시작 (Ctrl+G): opens the game on the editor's current line.
// A line that cannot be inspected is reported as the inspection reports it,
// and nothing more. Otherwise the game opens only after 확인 has marked the
// 참 answer of this line in this world, and only for a sentence; else a box
// says what to do first. With a game already open, its window comes to the
// front instead.
void RunGameCommand(WindowHandle main);

// Ends the game in play, if any: its window closes (New and Open, which
// change the line and the world, call this first).
void EndGame();
