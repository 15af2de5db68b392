#include "door/give_back.h"

#include "base/door_info.h"
#include "base/string_helpers.h"
#include "base/text_attribute.h"
#include "door/interrupted_rewrite.h"
#include "platform/clock.h"
#include "platform/core_entries.h"
#include "platform/files.h"
#include "runtime/program_end.h"
#include "screen/door_output.h"
#include "setup/number_syntax.h"
#include "setup/text_file.h"

namespace {

constexpr int16_t MinutesPerHour = 60;
constexpr int16_t MinutesPerDay = 1440;
constexpr uint8_t LinesBeforeMinutes = 7;
constexpr uint8_t LinesAfterMinutes = 10;
static_assert(LinesBeforeMinutes + 1 + LinesAfterMinutes == NodeFileLines && LinesBeforeMinutes + 1 == MinutesLine);

// Positions of the logon time on line 7: hour at characters 1 and 2,
// minute at characters 4 and 5.
constexpr uint8_t HourStart = 0;
constexpr uint8_t MinuteStart = 3;
constexpr uint8_t TimeFieldWidth = 2;

// Run-time error locations: this routine's segment, and the step as offset.
constexpr uint16_t GiveBackSegment = 0x0001;
enum GiveBackStep : uint16_t {
    FinishInterruptedStep = 2,
    OpenStep = 3,
    CreateStep = 4,
    CopyHeadStep = 5,
    MinutesStep = 8,
    WriteMinutesStep = 11,
    CopyTailStep = 12,
    CloseStep = 13,
    EraseStep = 14,
    RenameStep = 15,
};

void FailOn(uint16_t error, GiveBackStep step)
{
    if (error != 0)
        RunError(error, GiveBackSegment, step);
}

// Characters [start, start + width) of the text, as far as the text has them.
String Field(const String& text, uint8_t start, uint8_t width)
{
    String field;
    for (uint8_t i = start; i < text.length && i < start + width; ++i)
        field.Append(text[i]);
    return field;
}

int16_t FieldNumber(const String& text, uint8_t start)
{
    int32_t value = 0;
    TextToNumber(Field(text, start, TimeFieldWidth), value); // no number gives 0
    return Low16(value);
}

void CopyLines(TextReader& reader, TextWriter& writer, uint8_t count, GiveBackStep step, String& last)
{
    for (uint8_t i = 0; i < count; ++i) {
        TextReadString(reader, last);
        FailOn(TextTakeError(reader), step);
        TextWriteLine(writer, last);
        FailOn(TextWriterTakeError(writer), step);
    }
}

// The new figure is kept in 16 signed bits; past the ends it stays at the
// end instead of wrapping to the other sign.
int16_t AddMinutes(int16_t minutes, int16_t elapsed)
{
    const int32_t sum = static_cast<int32_t>(minutes) + elapsed;
    if (sum > INT16_MAX)
        return INT16_MAX;
    if (sum < INT16_MIN)
        return INT16_MIN;
    return static_cast<int16_t>(sum);
}

String NodeDirectory(int16_t node)
{
    String directory = String::From("r:\\wc30\\wcwork\\node");
    AppendDecimal(directory, node);
    return directory;
}

} // namespace

constinit GiveBackFigures GiveBackResult = {};

String UserInfoPath(int16_t node)
{
    String path = NodeDirectory(node);
    path.Append("\\userinfo.dat");
    return path;
}

String TempFilePath(int16_t node)
{
    String path = NodeDirectory(node);
    path.Append("\\tnew.dat");
    return path;
}

void LookAtNodeFile(NodeFileLook& look)
{
    look = NodeFileLook{};
    TextReader userInfo;
    look.openError = TextOpen(userInfo, UserInfoPath(DoorInfo.NodeNumber));
    if (look.openError != 0) {
        look.rewriteToFinish =
            look.openError == DosError::FileNotFound && ReadsAsWholeNodeFile(TempFilePath(DoorInfo.NodeNumber));
        return;
    }
    for (uint8_t i = 0; i < LinesBeforeMinutes; ++i)
        TextReadString(userInfo, look.logonLine);
    look.minutes = Low16(TextReadNumber(userInfo));
    look.minutesAreNumber = TextTakeError(userInfo) == 0;
    (void)TextClose(userInfo);
}

void GiveTimeBack()
{
    GiveBackResult = GiveBackFigures{};
    DoorSetColor(Colour::White, Colour::Black);

    const String userInfoPath = UserInfoPath(DoorInfo.NodeNumber);
    const String tempPath = TempFilePath(DoorInfo.NodeNumber);

    TextReader userInfo;
    uint16_t openError = TextOpen(userInfo, userInfoPath);
    if (openError == DosError::FileNotFound) {
        const uint16_t finished = FinishInterruptedRewrite(userInfoPath, tempPath, DoorInfo.NodeNumber);
        if (finished != DosError::FileNotFound) {
            FailOn(finished, FinishInterruptedStep);
            openError = TextOpen(userInfo, userInfoPath);
        }
    }
    FailOn(openError, OpenStep);
    TextWriter temp;
    FailOn(TextCreate(temp, tempPath), CreateStep);

    String line;
    CopyLines(userInfo, temp, LinesBeforeMinutes, CopyHeadStep, line);

    const TimeOfDay now = ReadTimeOfDay();
    const int16_t currentTime = static_cast<int16_t>(now.hour * MinutesPerHour + now.minute);
    const int16_t logonTime =
        static_cast<int16_t>(FieldNumber(line, HourStart) * MinutesPerHour + FieldNumber(line, MinuteStart));

    const int16_t minutes = Low16(TextReadNumber(userInfo));
    FailOn(TextTakeError(userInfo), MinutesStep);

    int16_t elapsed = static_cast<int16_t>(currentTime - logonTime);
    if (currentTime < logonTime)
        elapsed = static_cast<int16_t>(elapsed + MinutesPerDay);

    GiveBackResult.minutesRead = true;
    GiveBackResult.before = minutes;
    GiveBackResult.after = AddMinutes(minutes, elapsed);
    String figure;
    AppendDecimal(figure, GiveBackResult.after);
    TextWriteLine(temp, figure);
    FailOn(TextWriterTakeError(temp), WriteMinutesStep);

    CopyLines(userInfo, temp, LinesAfterMinutes, CopyTailStep, line);

    FailOn(TextClose(userInfo), CloseStep);
    FailOn(TextWriterClose(temp), CloseStep);
    // The old file goes only once the new one is known to hold it all.
    FailOn(TextCheckWritten(temp, tempPath), CloseStep);
    FailOn(FileErase(userInfoPath), EraseStep);
    FailOn(FileRename(tempPath, userInfoPath), RenameStep);
    GiveBackResult.done = true;
}
