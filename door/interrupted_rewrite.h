#pragma once
// A node left between the two name changes of its rewrite: the old node
// file erased, its new copy still under the temporary name, because the
// door was ended (killed, a power cut) between the erase and the rename.
#include <stdint.h>

#include "base/short_string.h"

// The lines of a node file as the give-back writes it: 7 copied, the
// minutes, 10 more copied.
constexpr uint8_t NodeFileLines = 18;
constexpr uint8_t MinutesLine = 8;

// For a node whose file `userInfoPath` was not found: finishes the rewrite
// that was cut short. The temporary file `tempPath` takes the node file's
// place when it reads as a whole node file (the old one is erased only
// after the new one is written, checked and synced); otherwise the old file
// is put back from where the platform's erase moved it aside, if it did.
// One line on standard error says what was done. 0 when a node file is in
// place again, FileNotFound when there was nothing to finish, or the error
// of the rename that failed.
uint16_t FinishInterruptedRewrite(const String& userInfoPath, const String& tempPath, int16_t node);

// Whether the file holds what the give-back writes: exactly 18 lines, each
// ended by CR LF and at most 255 characters without CR, LF or Ctrl-Z, line
// 8 a number. A file cut anywhere by a crash does not.
bool ReadsAsWholeNodeFile(const String& path);
