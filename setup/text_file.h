#pragma once
// DOS text files. A line ends at CR LF, at a lone CR or at a lone LF (the
// files of BBSes on Linux); character 26 (Ctrl-Z) ends the readable text.
// What the door writes ends its lines with CR LF.
//
// A reader is read from the top with three steps. A failing step (a read
// error of the disk, or a number text that is not a number) is latched: the
// later steps do nothing (texts empty, numbers 0) until TextTakeError looks
// at the failure.
#include <stdint.h>

#include "base/short_string.h"
#include "platform/files.h"

constexpr uint16_t TextBufferSize = 128;
constexpr uint8_t NumberTextLimit = 32;

struct TextReader {
    FileHandle handle = 0;
    bool open = false;
    bool endOfText = false; // end of the file or Ctrl-Z reached
    bool numberFound = false; // the last number step found a number's text
    uint16_t error = 0;
    uint16_t bufferLength = 0;
    uint16_t bufferPos = 0;
    uint8_t buffer[TextBufferSize] = {};
};

uint16_t TextOpen(TextReader& reader, const String& name);
// Text step: the characters up to the next line end or Ctrl-Z, at most 255
// of them; then the rest of the line is passed over.
void TextReadString(TextReader& reader, String& value);
// Number step: blanks and control characters are passed over (also line
// ends), then at most 32 characters above code 32 are converted; then the
// rest of the line is passed over. An empty number text gives 0.
int32_t TextReadNumber(TextReader& reader);
// The number step for a number that may be written with a decimal fraction
// ("2997.00"): the fraction is dropped and the whole part converted.
int32_t TextReadWholePart(TextReader& reader);
// Skip step: to just behind the next line end.
void TextSkipLine(TextReader& reader);
// The latched failure (0 when none), which is then cleared.
uint16_t TextTakeError(TextReader& reader);
uint16_t TextClose(TextReader& reader);

struct TextWriter {
    FileHandle handle = 0;
    bool open = false;
    uint16_t error = 0;
    uint16_t used = 0;
    uint32_t written = 0; // bytes the writes said reached the disk
    uint8_t buffer[TextBufferSize] = {};
};

// Creates the file (an existing one is emptied).
uint16_t TextCreate(TextWriter& writer, const String& name);
// Writes the line and CR LF; lines wait in the buffer until it fills.
void TextWriteLine(TextWriter& writer, const String& line);
uint16_t TextWriterTakeError(TextWriter& writer);
// Writes what waits in the buffer and closes the file.
uint16_t TextWriterClose(TextWriter& writer);
// After the close: whether the file `name` holds all that `writer` wrote,
// its length read back. A disk may say every write reached it and keep
// less (DOSBox on a full host disk fails only when it flushes, later, and
// DOS never hears of it). 0, the error of the read-back, or DiskWriteError
// for a file shorter than what was written.
uint16_t TextCheckWritten(const TextWriter& writer, const String& name);
