// The local keyboard of the core on Windows (console/console_keyboard.h).
#include "platform/keyboard.h"

#include "platform/virtual_pc/platform_call.h"
#include "platform/windows/console/console_keyboard.h"
#include "platform/windows/console/control_events.h"
#include "platform/windows/life/end_requests.h"

int16_t KeyboardReadKey()
{
    RefreshLocalScreen();
    if (!KeyboardPresent())
        return KeyEndOfInput;
    for (;;) {
        uint8_t key = 0;
        if (KeyboardKeyWaiting(key))
            return key;
        // The read waits for the sysop: an end that the console asked for
        // is taken here (a Ctrl-Break is the core's, as a key).
        TakeEndRequest();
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

bool TakeCtrlBreak() { return TakeBreak(); }
