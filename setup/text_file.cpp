#include "setup/text_file.h"

#include "base/control_codes.h"
#include "setup/number_syntax.h"

namespace {

// The next byte of the readable text without taking it; false at its end.
bool Peek(TextReader& reader, uint8_t& ch)
{
    if (reader.endOfText)
        return false;
    if (reader.bufferPos >= reader.bufferLength) {
        uint16_t got = 0;
        const uint16_t error = FileRead(reader.handle, reader.buffer, TextBufferSize, got);
        reader.bufferPos = 0;
        reader.bufferLength = error == 0 ? got : 0;
        if (error != 0 && reader.error == 0)
            reader.error = error;
        if (reader.bufferLength == 0) {
            reader.endOfText = true;
            return false;
        }
    }
    ch = reader.buffer[reader.bufferPos];
    if (ch == CtrlZ) {
        reader.endOfText = true;
        return false;
    }
    return true;
}

void Advance(TextReader& reader) { ++reader.bufferPos; }

// CR LF, a lone CR and a lone LF each end a line: DOS files end lines with
// CR LF, and BBSes on Linux write their files with LF alone.
bool EndsLine(uint8_t ch) { return ch == Cr || ch == Lf; }

// Passes over the rest of the line: behind the next line end.
void SkipRestOfLine(TextReader& reader)
{
    uint8_t ch;
    while (Peek(reader, ch)) {
        Advance(reader);
        if (ch == Lf)
            return;
        if (ch == Cr) {
            if (Peek(reader, ch) && ch == Lf)
                Advance(reader);
            return;
        }
    }
}

// Whether the reader may read on; a reader that is not open takes "file not
// open" as its error, unless it holds an earlier one.
bool Usable(TextReader& reader)
{
    if (!reader.open && reader.error == 0)
        reader.error = FileNotOpen;
    return reader.open && reader.error == 0;
}

enum class Fraction : uint8_t { Refused, Dropped };

uint16_t Flush(TextWriter& writer)
{
    if (writer.used == 0)
        return 0;
    uint16_t done = 0;
    uint16_t error = FileWrite(writer.handle, writer.buffer, writer.used, done);
    writer.written += done;
    if (error == 0 && done < writer.used)
        error = DiskWriteError;
    writer.used = 0;
    return error;
}

void Put(TextWriter& writer, uint8_t ch)
{
    if (writer.error != 0)
        return;
    writer.buffer[writer.used++] = ch;
    if (writer.used == TextBufferSize)
        writer.error = Flush(writer);
}

} // namespace

uint16_t TextOpen(TextReader& reader, const String& name)
{
    reader = TextReader{};
    const uint16_t error = FileOpen(name, FileAccess::Read, reader.handle);
    reader.open = error == 0;
    return error;
}

void TextReadString(TextReader& reader, String& value)
{
    value.Clear();
    if (!Usable(reader))
        return;
    uint8_t ch;
    while (Peek(reader, ch) && !EndsLine(ch)) {
        value.Append(ch);
        Advance(reader);
    }
    SkipRestOfLine(reader);
}

namespace {

int32_t ReadNumberStep(TextReader& reader, Fraction fraction)
{
    reader.numberFound = false;
    if (!Usable(reader))
        return 0;
    uint8_t ch;
    while (Peek(reader, ch) && ch <= Blank)
        Advance(reader);

    uint8_t text[NumberTextLimit];
    uint8_t length = 0;
    while (length < NumberTextLimit && Peek(reader, ch) && ch > Blank) {
        text[length++] = ch;
        Advance(reader);
    }
    SkipRestOfLine(reader);
    reader.numberFound = length != 0;
    if (length == 0)
        return 0;

    if (fraction == Fraction::Dropped)
        length = static_cast<uint8_t>(WholePartLength(text, length));
    int32_t value = 0;
    if (!ParseNumber(text, length, value) && reader.error == 0)
        reader.error = InvalidNumericFormat;
    return reader.error == 0 ? value : 0;
}

} // namespace

int32_t TextReadNumber(TextReader& reader) { return ReadNumberStep(reader, Fraction::Refused); }

int32_t TextReadWholePart(TextReader& reader) { return ReadNumberStep(reader, Fraction::Dropped); }

void TextSkipLine(TextReader& reader)
{
    if (!Usable(reader))
        return;
    SkipRestOfLine(reader);
}

uint16_t TextTakeError(TextReader& reader)
{
    const uint16_t error = reader.error;
    reader.error = 0;
    return error;
}

uint16_t TextClose(TextReader& reader)
{
    if (!reader.open)
        return FileNotOpen;
    reader.open = false;
    return FileClose(reader.handle);
}

uint16_t TextCreate(TextWriter& writer, const String& name)
{
    writer = TextWriter{};
    const uint16_t error = FileCreate(name, writer.handle);
    writer.open = error == 0;
    return error;
}

void TextWriteLine(TextWriter& writer, const String& line)
{
    if (!writer.open) {
        if (writer.error == 0)
            writer.error = FileNotOpen;
        return;
    }
    for (uint8_t i = 0; i < line.length; ++i)
        Put(writer, line.chars[i]);
    Put(writer, Cr);
    Put(writer, Lf);
}

uint16_t TextWriterTakeError(TextWriter& writer)
{
    const uint16_t error = writer.error;
    writer.error = 0;
    return error;
}

uint16_t TextWriterClose(TextWriter& writer)
{
    if (!writer.open)
        return FileNotOpen;
    const uint16_t flushError = Flush(writer);
    writer.open = false;
    const uint16_t closeError = FileClose(writer.handle);
    return flushError != 0 ? flushError : closeError;
}

uint16_t TextCheckWritten(const TextWriter& writer, const String& name)
{
    FileHandle handle = 0;
    const uint16_t openError = FileOpen(name, FileAccess::Read, handle);
    if (openError != 0)
        return openError;
    uint32_t length = 0;
    const uint16_t seekError = FileSeekEnd(handle, length);
    const uint16_t closeError = FileClose(handle);
    if (seekError != 0)
        return seekError;
    if (closeError != 0)
        return closeError;
    return length < writer.written ? DiskWriteError : 0;
}
