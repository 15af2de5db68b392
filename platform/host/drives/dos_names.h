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

struct HostName {
    // 0, or the DOS error that stops the name before its last component:
    // 3 for an unmapped drive, an empty name, or a directory that is missing
    // or no directory; 5 or a critical error when a directory cannot be read.
    uint16_t error = 0;
    char drive = 'C';
    // The drive is a directory the settings map (not the host's own root).
    bool mappedDrive = false;
    // The host path; its last component is the matching entry, or the name as
    // given when nothing in the directory matches.
    std::string path;
    bool exists = false;
    bool isDirectory = false;
    // The host mode lacks the owner write bit: a DOS read-only file.
    bool readOnly = false;
    // The entry is a symbolic link (followed only inside the drive).
    bool isLink = false;
    // The entry exists but is nothing DOS knows: a device, a FIFO, a
    // socket, or a link that leads out of the drive or nowhere. Every file
    // operation on it is refused with access denied.
    bool foreign = false;
};

// Longer names are cut to DosNameLimit characters before they are looked at.

// Drive letter (upper case) to host directory.
using DriveMap = std::map<char, std::string>;
// Maps the drives (HostStart, from the settings); replaces the earlier map.
void MountDrives(const DriveMap& drives);

HostName ResolveDosName(const String& name);

// For the sysop, when the last name resolved was stopped by a missing
// directory or an unmapped drive: one line naming the DOS name, the host
// path looked for and the setting that maps the drive. Empty otherwise.
std::string MissingPathNote();
