#pragma once
// Host errno values as the DOS errors a program under DOS would see.
#include <stdint.h>

namespace DosError {
// Rename to another drive; DOS has no move across drives.
constexpr uint16_t NotSameDevice = 17;
} // namespace DosError

// The code INT 24h would report, added to DosError::CriticalErrorBase.
namespace CriticalError {
constexpr uint16_t WriteProtected = 0;
constexpr uint16_t DriveNotReady = 2;
constexpr uint16_t WriteFault = 10;
constexpr uint16_t ReadFault = 11;
constexpr uint16_t GeneralFailure = 12;
} // namespace CriticalError

// What the failing host call was doing: naming a file (open, stat, unlink,
// rename, a directory search), or moving data.
enum class HostOperation { Name, Read, Write };

uint16_t DosErrorFromHost(int hostError, HostOperation operation);
