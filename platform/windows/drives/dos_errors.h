#pragma once
// Windows error numbers as the DOS errors a program under DOS would see.
// Windows kept DOS's numbers for what DOS had (2 file not found, 3 path not
// found, 4 too many open files, 5 access denied, 6 invalid handle, 17 not
// the same device); the rest become what DOS would have said.
#include <cstdint>

#include "platform/file_codes.h"

// What the failing call was doing: naming a file (open, attributes, delete,
// move), or moving data.
enum class WindowsOperation { Name, Read, Write };

uint16_t DosErrorFromWindows(unsigned long error, WindowsOperation operation);
