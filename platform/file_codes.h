#pragma once
// What the file services share with the code behind them: the handle, the
// access modes, the length of a name that DOS looks at, and the DOS error
// numbers the services give (platform/files.h).
#include <stdint.h>

#include "base/short_string.h"

using FileHandle = uint16_t;

// DOS looks at no more than this many characters of a name.
constexpr uint8_t DosNameLimit = 79;
// How many characters of `name` DOS looks at.
constexpr uint8_t DosNameLength(const String& name)
{
    return name.length < DosNameLimit ? name.length : DosNameLimit;
}

namespace DosError {
constexpr uint16_t None = 0;
constexpr uint16_t FileNotFound = 2;
constexpr uint16_t PathNotFound = 3;
constexpr uint16_t TooManyOpenFiles = 4;
constexpr uint16_t AccessDenied = 5;
constexpr uint16_t InvalidHandle = 6;
// Rename to another drive; DOS has no move across drives.
constexpr uint16_t NotSameDevice = 17;
constexpr uint16_t CriticalErrorBase = 150;
} // namespace DosError

// The code INT 24h reports, added to DosError::CriticalErrorBase.
namespace CriticalError {
constexpr uint16_t WriteProtected = 0;
constexpr uint16_t DriveNotReady = 2;
constexpr uint16_t WriteFault = 10;
constexpr uint16_t ReadFault = 11;
constexpr uint16_t GeneralFailure = 12;
} // namespace CriticalError

namespace DosError {
constexpr uint16_t DriveNotReady = CriticalErrorBase + CriticalError::DriveNotReady;
} // namespace DosError

enum class FileAccess : uint8_t { Read, ReadWrite };

// What becomes of an old file's copy that an erase left aside (FileSettleAside).
enum class AsideCopy : uint8_t { PutBack, Erase };
