#include "platform/files.h"
#include "setup/drop_files.h"

bool FileExists(const String& name)
{
    // An empty name is no file, whatever the file system would make of it.
    if (name.Empty())
        return false;
    FileHandle handle = 0;
    if (FileOpen(name, FileAccess::Read, handle) != DosError::None)
        return false;
    return FileClose(handle) == DosError::None;
}
