/*
 * Turns program text into the terminal's character set and writes it to standard error, leaving
 * out a report that was already seen there or on the screen.
 */
#include "platform/posix/life/message_copy.h"

#include <unistd.h>

#include "base/control_codes.h"
#include "platform/posix/terminal/charset.h"
#include "platform/virtual_pc/os/process.h"
#include "platform/posix/life/standard_error.h"

namespace {

void WriteStandardError(const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take only part of the text, so each turn resumes at `written`; an error drops
        // the rest silently.
        const ssize_t result = write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (result <= 0)
            return;
        written += static_cast<std::size_t>(result);
    }
}

// Lines end in LF; every other character is its glyph in the terminal's set.
std::string PlainText(const uint8_t* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // Dropping CR turns a CR LF pair into a single line end.
        if (bytes[i] == Cr)
            continue;
        if (bytes[i] == Lf)
            text.push_back('\n');
        else
            text += CharsetGlyph(bytes[i]);
    }
    return text;
}

} // namespace

void CopyMessageToStandardError(const uint8_t* bytes, uint16_t count)
{
    WriteStandardError(PlainText(bytes, count));
}

void HostCopyReport(const std::string& report, int fd, bool screenShown)
{
    // A report whose `fd` already leads to standard error would appear twice.
    if (screenShown || report.empty() || fd == STDERR_FILENO || SamePlaceAsStandardError(fd))
        return;
    WriteStandardError(PlainText(reinterpret_cast<const uint8_t*>(report.data()), report.size()));
}
