#pragma once
// DOS names to host paths. A drive letter from the settings is a host
// directory; C: unmapped is the host's root with the host's current directory
// as its current directory. Every component is matched without regard to case
// (an exact match wins), "." and ".." are resolved lexically and never climb
// above the drive's directory. A symbolic link is followed only where it
// stays inside the drive's directory.
#include <stdint.h>

#include <map>
#include <string>

#include "base/short_string.h"
#include "platform/virtual_pc/drives/dos_file_rules.h"
#include "platform/virtual_pc/os/host_files.h"

struct HostName : DosNameFacts {
    // The host path; its last component is the matching entry, or the name as
    // given when nothing in the directory matches.
    std::string path;
};

// Longer names are cut to DosNameLimit characters before they are looked at.
// MountDrives and MissingPathNote (os/host_files.h) are defined beside this.
HostName ResolveDosName(const String& name);
