// The local keyboard of the core on the virtual PC: the sysop's keys of
// os/sysop_console.h.
#include "platform/keyboard.h"

#include "platform/virtual_pc/life/end_requests.h"
#include "platform/virtual_pc/os/sysop_console.h"
#include "platform/virtual_pc/platform_call.h"

int16_t KeyboardReadKey()
{
    RefreshLocalScreen();
    if (!KeyboardPresent())
        return KeyEndOfInput;
    for (;;) {
        uint8_t key = 0;
        if (KeyboardKeyWaiting(key))
            return key;
        // The read waits for the sysop: an end that the system asked for is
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
