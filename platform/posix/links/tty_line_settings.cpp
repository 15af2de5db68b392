#include "platform/posix/links/tty_line_settings.h"

namespace {

struct StandardSpeed {
    uint32_t bitsPerSecond;
    speed_t code;
};

constexpr StandardSpeed StandardSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Rates are near by ratio, not by difference: a bit time off by a share of
// itself is what a receiver tolerates.
double Distance(uint32_t a, uint32_t b)
{
    const double low = a < b ? a : b, high = a < b ? b : a;
    return low == 0 ? high : high / low;
}

} // namespace

speed_t NearestTermiosSpeed(uint32_t bitsPerSecond)
{
    const StandardSpeed* best = &StandardSpeeds[0];
    for (const StandardSpeed& speed : StandardSpeeds)
        if (Distance(speed.bitsPerSecond, bitsPerSecond) < Distance(best->bitsPerSecond, bitsPerSecond))
            best = &speed;
    return best->code;
}

tcflag_t TermiosFrameFlags(uint8_t lineControl)
{
    constexpr tcflag_t WordSizes[] = {CS5, CS6, CS7, CS8};
    tcflag_t flags = WordSizes[lineControl & Uart::LcrWordLengthMask];
    if (lineControl & Uart::LcrTwoStopBits)
        flags |= CSTOPB;
    if (!(lineControl & Uart::LcrParityEnable))
        return flags;
    flags |= PARENB;
    if (!(lineControl & Uart::LcrEvenParity))
        flags |= PARODD;
    // Stick parity: the bit is always 1 (mark) with PARODD, always 0 (space) without.
    if (lineControl & Uart::LcrStickParity)
        flags |= CMSPAR;
    return flags;
}
