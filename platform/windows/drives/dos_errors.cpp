#include "platform/windows/drives/dos_errors.h"

#include "platform/windows/api/windows_api.h"

namespace {

constexpr uint16_t Critical(uint16_t code) { return DosError::CriticalErrorBase + code; }

} // namespace

uint16_t DosErrorFromWindows(unsigned long error, WindowsOperation operation)
{
    switch (error) {
    case ERROR_SUCCESS:
        return DosError::None;
    case ERROR_FILE_NOT_FOUND:
        return DosError::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
        return DosError::PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
        return DosError::TooManyOpenFiles;
    // A file another program holds without sharing is refused by DOS's SHARE
    // as access denied to a program that does not ask for sharing modes.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_DELETE_PENDING:
        return DosError::AccessDenied;
    case ERROR_INVALID_HANDLE:
        return DosError::InvalidHandle;
    case ERROR_NOT_SAME_DEVICE:
        return DosError::NotSameDevice;
    case ERROR_WRITE_PROTECT:
        return Critical(CriticalError::WriteProtected);
    // A create that finds no room is a full directory to DOS, which it
    // reports as access denied; data that finds no room is a write fault.
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return operation == WindowsOperation::Name ? DosError::AccessDenied : Critical(CriticalError::WriteFault);
    case ERROR_WRITE_FAULT:
        return Critical(CriticalError::WriteFault);
    case ERROR_READ_FAULT:
        return Critical(CriticalError::ReadFault);
    case ERROR_GEN_FAILURE:
    case ERROR_CRC:
        return Critical(CriticalError::GeneralFailure);
    default:
        // A drive that went away, a dead network share and whatever else
        // Windows can report: the drive is not there for the program.
        return DosError::DriveNotReady;
    }
}
