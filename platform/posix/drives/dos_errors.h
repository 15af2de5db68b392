#pragma once
// Host errno values as the DOS errors a program under DOS would see.
#include <stdint.h>

#include "platform/file_codes.h"

// What the failing host call was doing: naming a file (open, stat, unlink,
// rename, a directory search), or moving data.
enum class HostOperation { Name, Read, Write };

uint16_t DosErrorFromHost(int hostError, HostOperation operation);
