// The host's errno values as the DOS errors the program sees, row by row,
// for a call that names a file, one that reads and one that writes.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/drives/dos_errors.h"

namespace {

constexpr uint16_t Critical(uint16_t code) { return DosError::CriticalErrorBase + code; }

struct ErrnoRow {
    const char* name;
    int hostError;
    uint16_t naming;
    uint16_t reading;
    uint16_t writing;
};

const ErrnoRow ErrnoRows[] = {
    {"none", 0, DosError::None, DosError::None, DosError::None},
    {"ENOENT", ENOENT, DosError::FileNotFound, DosError::FileNotFound, DosError::FileNotFound},
    {"ENOTDIR", ENOTDIR, DosError::PathNotFound, DosError::PathNotFound, DosError::PathNotFound},
    {"ENAMETOOLONG", ENAMETOOLONG, DosError::PathNotFound, DosError::PathNotFound, DosError::PathNotFound},
    {"ELOOP", ELOOP, DosError::PathNotFound, DosError::PathNotFound, DosError::PathNotFound},
    {"EMFILE", EMFILE, DosError::TooManyOpenFiles, DosError::TooManyOpenFiles, DosError::TooManyOpenFiles},
    {"ENFILE", ENFILE, DosError::TooManyOpenFiles, DosError::TooManyOpenFiles, DosError::TooManyOpenFiles},
    {"EACCES", EACCES, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"EPERM", EPERM, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"EISDIR", EISDIR, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"EEXIST", EEXIST, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"ENOTEMPTY", ENOTEMPTY, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"ETXTBSY", ETXTBSY, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"EBUSY", EBUSY, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"EBADF", EBADF, DosError::AccessDenied, DosError::AccessDenied, DosError::AccessDenied},
    {"EXDEV", EXDEV, DosError::NotSameDevice, DosError::NotSameDevice, DosError::NotSameDevice},
    {"EROFS", EROFS, Critical(CriticalError::WriteProtected), Critical(CriticalError::WriteProtected),
     Critical(CriticalError::WriteProtected)},
    {"ENOSPC", ENOSPC, DosError::AccessDenied, Critical(CriticalError::WriteFault), Critical(CriticalError::WriteFault)},
    {"EDQUOT", EDQUOT, DosError::AccessDenied, Critical(CriticalError::WriteFault), Critical(CriticalError::WriteFault)},
    {"EIO", EIO, Critical(CriticalError::GeneralFailure), Critical(CriticalError::ReadFault),
     Critical(CriticalError::WriteFault)},
    // Anything else the host can report: the drive is not there.
    {"ENODEV", ENODEV, DosError::DriveNotReady, DosError::DriveNotReady, DosError::DriveNotReady},
    {"ESTALE", ESTALE, DosError::DriveNotReady, DosError::DriveNotReady, DosError::DriveNotReady},
    {"ENOTCONN", ENOTCONN, DosError::DriveNotReady, DosError::DriveNotReady, DosError::DriveNotReady},
};

TEST(DosErrors, EachHostErrorIsTheDosErrorOfItsRowForEveryKindOfCall)
{
    for (const ErrnoRow& row : ErrnoRows) {
        EXPECT_EQ(DosErrorFromHost(row.hostError, HostOperation::Name), row.naming) << row.name << ", naming a file";
        EXPECT_EQ(DosErrorFromHost(row.hostError, HostOperation::Read), row.reading) << row.name << ", reading";
        EXPECT_EQ(DosErrorFromHost(row.hostError, HostOperation::Write), row.writing) << row.name << ", writing";
    }
}

} // namespace
