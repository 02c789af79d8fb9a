// SPDX-License-Identifier: GPL-3.0-or-later
// The 보기 menu's scale commands (see scale_command.h).
#include "shell/scale_command.h"

#include <cstdio>

#include "resources/menus.h"

static const char SCALE_SETTING[] = "scale";

// The scales in percent, smallest first; the first is the natural size. The
// same table gives the scales as the screen shows them when a screen's own
// scale is brought down.
static const int SCALE_STEPS[] = {100, 125, 150, 175, 200, 250, 300};
constexpr int SCALE_STEP_COUNT = (int)(sizeof SCALE_STEPS / sizeof SCALE_STEPS[0]);

// "현재 배율: " before the percentage, and what follows it where the screen
// holds no larger scale.
static const char STATUS_FORMAT[] = "\xC7\xF6\xC0\xE7 \xB9\xE8\xC0\xB2: %d %%%s" /* 현재 배율: %d %%%s */;
static const char STATUS_LIMITED[] =
    " (\xC8\xAD\xB8\xE9\xBF\xA1 \xB8\xC2\xB4\xC2 \xB0\xA1\xC0\xE5 \xC5\xAB \xB9\xE8\xC0\xB2)" /*  (화면에 맞는 가장 큰 배율) */;
constexpr int STATUS_SIZE = 96;

// The step the user chose last (the setting, or 100): the scale shown is
// this one wherever the screen holds it.
static int ChosenScale = 100;

// The step of a percentage, or -1 when it is none.
static int StepOf(int percent)
{
    for (int i = 0; i < SCALE_STEP_COUNT; i++)
        if (SCALE_STEPS[i] == percent)
            return i;
    return -1;
}

// The smallest step above `percent`, or -1 at the table's end.
static int StepAbove(int percent)
{
    for (int i = 0; i < SCALE_STEP_COUNT; i++)
        if (SCALE_STEPS[i] > percent)
            return SCALE_STEPS[i];
    return -1;
}

// The largest step below `percent`, or -1 below the table's start.
static int StepBelow(int percent)
{
    for (int i = SCALE_STEP_COUNT - 1; i >= 0; i--)
        if (SCALE_STEPS[i] < percent)
            return SCALE_STEPS[i];
    return -1;
}

// The scale to show for the step `wanted`: that step where the main window
// fits the screen under it, else the largest step below it that fits. Where
// not even 100 % fits, the screen's own scale is too large for the window:
// the program's scale goes below 100 %, so that the screen shows the largest
// step of the table that fits, down to one pixel of the screen per pixel of
// the program (where the screen is then still too small, the window is cut).
static int LargestFitting(WindowHandle main, int wanted)
{
    for (int percent = wanted; percent > 0; percent = StepBelow(percent))
        if (FitsScreenAtScale(main, percent))
            return percent;
    int screen = GetScreenScale(main);
    int program = 100;
    for (int i = SCALE_STEP_COUNT - 1; i >= 0; i--) {
        if (SCALE_STEPS[i] >= screen)
            continue;
        program = SCALE_STEPS[i] * 100 / screen;
        if (FitsScreenAtScale(main, program))
            return program;
    }
    return program;
}

// The 보기 menu's status row: the scale now, and whether it is the largest
// that the screen holds (below the step chosen, or with the next step too
// large for the screen).
static void ShowScaleStatus(WindowHandle main)
{
    int now = GetProgramScale();
    int above = StepAbove(now);
    int limited = now < ChosenScale || (above > 0 && !FitsScreenAtScale(main, above));
    char text[STATUS_SIZE];
    std::snprintf(text, sizeof text, STATUS_FORMAT, now, limited ? STATUS_LIMITED : "");
    SetMenuStatus(main, CMD_ZOOM_STATUS, text);
}

void ApplySavedScale()
{
    int step = StepOf(ReadSetting(SCALE_SETTING, SCALE_STEPS[0]));
    ChosenScale = SCALE_STEPS[step < 0 ? 0 : step];
    SetProgramScale(ChosenScale);
}

void FitScaleToScreen(WindowHandle main)
{
    // A change of scale moves the window, and that move comes back here.
    static int fitting = 0;
    if (fitting || !IsWindow(main))
        return;
    fitting = 1;
    int shown = LargestFitting(main, ChosenScale);
    if (shown < GetProgramScale())
        SetProgramScale(shown);
    ShowScaleStatus(main);
    fitting = 0;
}

void RunScaleCommand(WindowHandle main, int command)
{
    int now = GetProgramScale();
    int next = command == CMD_ZOOM_IN ? StepAbove(now) : command == CMD_ZOOM_OUT ? StepBelow(now) : SCALE_STEPS[0];
    if (next < 0 || (command == CMD_ZOOM_IN && !FitsScreenAtScale(main, next))) {
        Beep();
        ShowScaleStatus(main);
        return;
    }
    // Chosen first: the change of scale moves the window, and that move
    // fits the scale to the screen again.
    int previous = ChosenScale;
    ChosenScale = next;
    int shown = LargestFitting(main, next);
    if (shown != now)
        SetProgramScale(shown);
    // 원래 크기 at 100 %: nothing changes, nothing is written.
    if (next != previous)
        WriteSetting(SCALE_SETTING, next);
    ShowScaleStatus(main);
}
