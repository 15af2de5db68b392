#pragma once
// Set-up messages go to the local console only, at the cursor. An error
// message is preceded by two bells and begins with the character 254 and a
// blank; an informational line begins with 254 and a blank, without bells.
// Each message is also handed to the platform as a copy (platform/process.h).
#include <stdint.h>

#include "base/short_string.h"

// Two bells and the character 254; the caller writes the rest of the text
// (which starts with its blank) and ends it with WriteMessageEnd.
void WriteErrorStart();
// The character 254; the rest follows as for an error.
void WriteInfoStart();
// Parts of a message's text, on the console and in the copy.
void WriteMessageText(const char* text);
void WriteMessageText(const String& text);
// A decimal number: a minus sign when negative, no fill.
void WriteMessageNumber(int32_t value);
// What the console's line input took for the message, in the copy only
// (the console echoed it already), with the line end it ended with.
void CopyTypedLine(const String& line);
void WriteMessageEnd();

// Ends the message that WriteErrorStart began, and the program with exit
// code 0: every set-up error ends this way.
[[noreturn]] void EndSetupError();
// A whole set-up error: the error message made of its parts (the empty ones
// add nothing), then EndSetupError.
[[noreturn]] void ReportSetupError(const char* text, const String& detail = String{}, const char* tail = "",
                                   const char* tailEnd = "");
