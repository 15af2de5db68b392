#include "screen/rip_probe.h"

#include "base/control_codes.h"
#include "base/door_info.h"
#include "screen/door_output.h"
#include "serial/serial_port.h"

namespace {

constexpr String MakeRipProbeText()
{
    String text;
    text.Append(Esc);
    text.Append("[!");
    // Three times back, blank, back: rubs out what a terminal that prints
    // the query instead of answering it has shown.
    for (int group = 0; group < 3; ++group) {
        text.Append(Bs);
        text.Append(' ');
        text.Append(Bs);
    }
    return text;
}

constexpr int32_t SlowLineRate = 2400;
constexpr int16_t SlowLineAnswerSeconds = 6;
constexpr int16_t AnswerSeconds = 3;
constexpr int16_t QuietGapSeconds = 1;
constexpr int16_t RipAnswerMark = 'R';

} // namespace

constinit const String RipProbeText = MakeRipProbeText();

bool DetectRip()
{
    if (DoorInfo.BaudRate == 0)
        return false;
    while (CarrierDetect() && CharReady())
        (void)ReadChar();

    DoorWrite(RipProbeText);

    const int16_t answer = WaitChar(DoorInfo.BaudRate < SlowLineRate ? SlowLineAnswerSeconds : AnswerSeconds);
    if (answer != RipAnswerMark)
        return false;
    // The rest of the version text is read and dropped until a quiet second.
    while (CarrierDetect()) {
        if (WaitChar(QuietGapSeconds) == NoCharacter)
            break;
    }
    return true;
}
