// The local keyboard of the core on the host (terminal/local_keyboard.h).
#include "platform/keyboard.h"

#include "platform/posix/life/end_signals.h"
#include "platform/virtual_pc/platform_call.h"
#include "platform/posix/terminal/local_keyboard.h"

int16_t KeyboardReadKey()
{
    RefreshLocalScreen();
    if (!KeyboardPresent())
        return KeyEndOfInput;
    for (;;) {
        uint8_t key = 0;
        if (KeyboardKeyWaiting(key))
            return key;
        // The read waits for the sysop: an end that a signal asked for is
        // taken here (a Ctrl-Break is the core's, as a key).
        TakeEndRequest();
        // A resize came, perhaps: the view redraws while the read waits.
        RefreshLocalScreen();
        switch (KeyboardReadOn(key)) {
        case KeyboardRead::Key:
            return key;
        case KeyboardRead::EndOfInput:
            return KeyEndOfInput;
        case KeyboardRead::Again:
            continue;
        }
    }
}

bool TakeCtrlBreak() { return KeyboardTakeBreak(); }
