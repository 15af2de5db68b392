#include "setup/setup_message.h"

#include "screen/console.h"

namespace {
constexpr uint8_t Bell = 7;
constexpr uint8_t SmallSquare = 254;
constexpr uint8_t Cr = 13;
constexpr uint8_t Lf = 10;
} // namespace

void WriteErrorStart()
{
    ConsolePutChar(Bell);
    ConsolePutChar(Bell);
    ConsolePutChar(SmallSquare);
}

void WriteInfoStart() { ConsolePutChar(SmallSquare); }

void WriteMessageEnd()
{
    ConsolePutChar(Cr);
    ConsolePutChar(Lf);
}
