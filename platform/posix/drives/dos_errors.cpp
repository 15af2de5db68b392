#include "platform/posix/drives/dos_errors.h"

#include <cerrno>

#include "platform/file_codes.h"

namespace {

constexpr uint16_t Critical(uint16_t code) { return DosError::CriticalErrorBase + code; }

} // namespace

uint16_t DosErrorFromHost(int hostError, HostOperation operation)
{
    switch (hostError) {
    case 0:
        return DosError::None;
    case ENOENT:
        return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DosError::PathNotFound;
    case EMFILE:
    case ENFILE:
        return DosError::TooManyOpenFiles;
    // EBADF here is a write on a handle opened for reading, which DOS refuses
    // with access denied.
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case ETXTBSY:
    case EBUSY:
    case EBADF:
        return DosError::AccessDenied;
    case EXDEV:
        return DosError::NotSameDevice;
    case EROFS:
        return Critical(CriticalError::WriteProtected);
    // A create that finds no room is a full directory to DOS, which it
    // reports as access denied; data that finds no room is a write fault.
    case ENOSPC:
    case EDQUOT:
        return operation == HostOperation::Name ? DosError::AccessDenied : Critical(CriticalError::WriteFault);
    case EIO:
        switch (operation) {
        case HostOperation::Read:
            return Critical(CriticalError::ReadFault);
        case HostOperation::Write:
            return Critical(CriticalError::WriteFault);
        case HostOperation::Name:
            return Critical(CriticalError::GeneralFailure);
        }
        return Critical(CriticalError::GeneralFailure);
    default:
        // Vanished media, a dead network mount and whatever else the host
        // can report: the drive is not there for the program.
        return DosError::DriveNotReady;
    }
}
