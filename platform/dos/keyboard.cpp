// The keyboard through the BIOS (INT 16h), and Ctrl-Break as noted by the
// start-up's INT 1Bh and 23h handlers.
#include "platform/keyboard.h"

#include "base/control_codes.h"
#include "platform/dos/dos_services.h"
#include "platform/idle.h"

namespace {

constexpr uint8_t KeyboardInterrupt = 0x16;
constexpr uint8_t ReadKey = 0x00;
constexpr uint8_t KeyWaiting = 0x01;
// The BIOS puts a zero word into the buffer after a Ctrl-Break.
constexpr uint16_t BreakKeyWord = 0x0000;
constexpr uint8_t ExtendedPrefix = 0x00;
constexpr uint8_t EnhancedPrefix = 0xE0;

constinit int16_t pendingScanCode = -1;

// The next key word without taking it, or false when the buffer is empty.
bool PeekKeyWord(uint16_t& word)
{
    uint16_t ax = static_cast<uint16_t>(KeyWaiting << 8);
    bool none;
    asm volatile("int %[keyboard]" : "+a"(ax), "=@ccz"(none) : [keyboard] "i"(KeyboardInterrupt) : "memory");
    word = ax;
    return !none;
}

uint16_t TakeKeyWord()
{
    uint16_t ax = static_cast<uint16_t>(ReadKey << 8);
    asm volatile("int %[keyboard]" : "+a"(ax) : [keyboard] "i"(KeyboardInterrupt) : "memory");
    return ax;
}

// A Ctrl-C typed while the door reads no key (a caller's run) waits at the
// head of the keyboard buffer: it is taken out and counts as the break, as
// DOS takes a Ctrl-C waiting on its console.
void TakeWaitingCtrlC()
{
    uint16_t word;
    if (!PeekKeyWord(word) || static_cast<uint8_t>(word) != CtrlC)
        return;
    (void)TakeKeyWord();
    DosBreakPending = 1;
}

} // namespace

int16_t KeyboardReadKey()
{
    if (pendingScanCode >= 0) {
        const int16_t scan = pendingScanCode;
        pendingScanCode = -1;
        return scan;
    }
    for (;;) {
        if (DosBreakPending != 0)
            return CtrlC;
        uint16_t waiting;
        if (!PeekKeyWord(waiting)) {
            IdleHint();
            continue;
        }
        const uint16_t word = TakeKeyWord();
        if (word == BreakKeyWord)
            continue;
        const uint8_t ch = static_cast<uint8_t>(word);
        if (ch == ExtendedPrefix || ch == EnhancedPrefix) {
            pendingScanCode = static_cast<int16_t>(word >> 8);
            return ExtendedPrefix;
        }
        // Ctrl-C typed is the break key, as DOS takes it.
        if (ch == CtrlC)
            DosBreakPending = 1;
        return ch;
    }
}

bool TakeCtrlBreak()
{
    TakeWaitingCtrlC();
    if (DosBreakPending == 0)
        return false;
    DosBreakPending = 0;
    return true;
}
