#pragma once
// The command line and the five-line configuration file.
#include "base/short_string.h"

void ReadConfig();
// FirstName is FullName up to its first blank.
void ApplyFirstNameRule();
// Argument 2 as IrqOverride; an IRQ outside 0..15 ends the program.
void ApplyIrqArgument();
