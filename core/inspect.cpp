// Placeholder until the inspection is in; reports nothing and inspects nothing.
#include "core/inspect.h"
int InspectLine(const char*, InspectionResult*) { return 0; }
int BindConstants(const int*, int) { return 0; }
int ConstantInWorld(int) { return 0; }
