#include "door/interrupted_rewrite.h"

#include "base/control_codes.h"
#include "base/string_helpers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "setup/drop_files.h"
#include "setup/number_syntax.h"

namespace {

constexpr uint16_t ReadChunk = 128;
// The longest minutes figure the give-back writes: "-32768".
constexpr uint8_t MinutesFigureLimit = 6;

void Note(int16_t node, const char* what)
{
    String line = String::From("node ");
    AppendDecimal(line, node);
    line.Append(": ");
    line.Append(what);
    NoteForSysop(line);
}

// The scan of a node file: where it stands, and what it has seen so far.
enum class LineState : uint8_t { InLine, AfterCr, Broken };

struct NodeFileScan {
    LineState state = LineState::InLine;
    uint8_t linesEnded = 0;
    uint16_t lineLength = 0;
    uint8_t minutes[MinutesFigureLimit] = {};
    uint8_t minutesLength = 0;
};

void Scan(NodeFileScan& scan, uint8_t byte)
{
    switch (scan.state) {
    case LineState::InLine:
        if (byte == Cr) {
            scan.state = LineState::AfterCr;
        } else if (byte == Lf || byte == CtrlZ || scan.linesEnded == NodeFileLines ||
                   scan.lineLength == StringCapacity ||
                   (scan.linesEnded + 1 == MinutesLine && scan.lineLength == MinutesFigureLimit)) {
            scan.state = LineState::Broken;
        } else {
            if (scan.linesEnded + 1 == MinutesLine)
                scan.minutes[scan.lineLength] = byte;
            ++scan.lineLength;
        }
        break;
    case LineState::AfterCr:
        if (byte != Lf) {
            scan.state = LineState::Broken;
            break;
        }
        if (scan.linesEnded + 1 == MinutesLine)
            scan.minutesLength = static_cast<uint8_t>(scan.lineLength);
        ++scan.linesEnded;
        scan.lineLength = 0;
        scan.state = LineState::InLine;
        break;
    case LineState::Broken:
        break;
    }
}

} // namespace

bool ReadsAsWholeNodeFile(const String& path)
{
    FileHandle handle = 0;
    if (FileOpen(path, FileAccess::Read, handle) != 0)
        return false;
    NodeFileScan scan;
    uint8_t chunk[ReadChunk];
    uint16_t got = 0;
    uint16_t error = 0;
    do {
        error = FileRead(handle, chunk, ReadChunk, got);
        for (uint16_t i = 0; i < got && error == 0; ++i)
            Scan(scan, chunk[i]);
    } while (error == 0 && got > 0 && scan.state != LineState::Broken);
    (void)FileClose(handle);
    int32_t minutes = 0;
    return error == 0 && scan.state == LineState::InLine && scan.linesEnded == NodeFileLines &&
           scan.lineLength == 0 && scan.minutesLength > 0 && ParseNumber(scan.minutes, scan.minutesLength, minutes);
}

uint16_t FinishInterruptedRewrite(const String& userInfoPath, const String& tempPath, int16_t node)
{
    if (ReadsAsWholeNodeFile(tempPath)) {
        // Another door on the node that found it so too may have been first.
        const uint16_t error = FileRename(tempPath, userInfoPath);
        if (error != 0)
            return FileExists(userInfoPath) ? 0 : error;
        // The old file's copy aside (if the erase left one) is older than this.
        (void)FileSettleAside(userInfoPath, AsideCopy::Erase);
        Note(node, "rewrite cut short finished: tnew.dat became userinfo.dat");
        return 0;
    }
    if (FileSettleAside(userInfoPath, AsideCopy::PutBack) != 0)
        return DosError::FileNotFound;
    Note(node, "rewrite cut short undone: the old userinfo.dat put back");
    return 0;
}
