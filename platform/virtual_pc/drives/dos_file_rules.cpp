#include "platform/virtual_pc/drives/dos_file_rules.h"

uint16_t OpenRefusal(const DosNameFacts& name, FileAccess access)
{
    if (name.error != 0)
        return name.error;
    if (!name.exists)
        return DosError::FileNotFound;
    if (name.isDirectory || name.foreign)
        return DosError::AccessDenied;
    // The mode bits decide, not the system's refusal: root may write anything.
    if (access == FileAccess::ReadWrite && name.readOnly)
        return DosError::AccessDenied;
    return DosError::None;
}

uint16_t CreateRefusal(const DosNameFacts& name)
{
    if (name.error != 0)
        return name.error;
    // A link is not emptied or replaced: that would change what it points
    // at, maybe outside the drive.
    if (name.exists && (name.isDirectory || name.readOnly || name.foreign || name.isLink))
        return DosError::AccessDenied;
    return DosError::None;
}

uint16_t EraseRefusal(const DosNameFacts& name)
{
    if (name.error != 0)
        return name.error;
    if (!name.exists)
        return DosError::FileNotFound;
    if (name.isDirectory || name.readOnly || name.foreign || name.isLink)
        return DosError::AccessDenied;
    return DosError::None;
}

uint16_t RenameSourceRefusal(const DosNameFacts& source)
{
    if (source.error != 0)
        return source.error;
    if (!source.exists)
        return DosError::FileNotFound;
    if (source.foreign || source.isLink)
        return DosError::AccessDenied;
    return DosError::None;
}

uint16_t RenameTargetRefusal(const DosNameFacts& source, const DosNameFacts& target)
{
    if (target.error != 0)
        return target.error;
    if (source.drive != target.drive)
        return DosError::NotSameDevice;
    // DOS never replaces a file by renaming onto it.
    if (target.exists)
        return DosError::AccessDenied;
    return DosError::None;
}
