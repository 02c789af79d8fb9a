// The 보기 menu's scale commands (see scale_command.h).
#include "shell/scale_command.h"

#include "platform/platform.h"
#include "resources/menus.h"

static const char SCALE_SETTING[] = "scale";

// The scales in percent, smallest first; the first is the natural size.
static const int SCALE_STEPS[] = {100, 125, 150, 175, 200, 250, 300};
constexpr int SCALE_STEP_COUNT = (int)(sizeof SCALE_STEPS / sizeof SCALE_STEPS[0]);

// The step of a percentage, or -1 when it is none.
static int StepOf(int percent)
{
    for (int i = 0; i < SCALE_STEP_COUNT; i++)
        if (SCALE_STEPS[i] == percent)
            return i;
    return -1;
}

void ApplySavedScale()
{
    int step = StepOf(ReadSetting(SCALE_SETTING, SCALE_STEPS[0]));
    SetProgramScale(SCALE_STEPS[step < 0 ? 0 : step]);
}

void RunScaleCommand(int command)
{
    int step = StepOf(GetProgramScale());
    if (step < 0)
        step = 0;
    int next = command == CMD_ZOOM_IN ? step + 1 : command == CMD_ZOOM_OUT ? step - 1 : 0;
    if (next < 0 || next >= SCALE_STEP_COUNT) {
        Beep();
        return;
    }
    if (SCALE_STEPS[next] == GetProgramScale())
        return; // 원래 크기 at 100 %: nothing changes, nothing is written
    SetProgramScale(SCALE_STEPS[next]);
    WriteSetting(SCALE_SETTING, SCALE_STEPS[next]);
}
