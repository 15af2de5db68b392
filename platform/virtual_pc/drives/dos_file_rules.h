#pragma once
// What DOS allows on a file, whatever system holds it: the facts of a DOS
// name resolved on a drive, and the refusals of the file services drawn
// from them. Each system room resolves the name and makes the calls.
#include <cstdint>

#include "platform/file_codes.h"

struct DosNameFacts {
    // 0, or the DOS error that stops the name before its last component:
    // 3 for an unmapped drive, an empty name, or a directory that is missing
    // or no directory; 5 or a critical error when a directory cannot be read.
    uint16_t error = 0;
    char drive = 'C';
    // The drive is a directory the settings map (not the system's own root
    // or drive).
    bool mappedDrive = false;
    bool exists = false;
    bool isDirectory = false;
    // A DOS read-only file: the owner write bit or the read-only attribute
    // is off.
    bool readOnly = false;
    // The entry is a symbolic link (followed only inside the drive).
    bool isLink = false;
    // The entry exists but is nothing DOS knows: a device, a FIFO, a socket,
    // a reparse point, or a link that leads out of the drive or nowhere.
    // Every file operation on it is refused with access denied.
    bool foreign = false;
};

// Each gives 0 when the service may go on, else its DOS error.
uint16_t OpenRefusal(const DosNameFacts& name, FileAccess access);
uint16_t CreateRefusal(const DosNameFacts& name);
uint16_t EraseRefusal(const DosNameFacts& name);
uint16_t RenameSourceRefusal(const DosNameFacts& source);
uint16_t RenameTargetRefusal(const DosNameFacts& source, const DosNameFacts& target);
