// The local keyboard of the core on the host (terminal/local_keyboard.h).
#include "platform/keyboard.h"

#include <csignal>
#include <initializer_list>

#include "platform/host/life/end_signals.h"
#include "platform/host/platform_call.h"
#include "platform/host/terminal/local_keyboard.h"

namespace {

// The signals a waiting read answers: a Ctrl-Break, an end asked for, a
// hang-up, a resize. They are held from before the flags are looked at to
// the wait itself, which lets them in: one that comes between the look and
// the wait still wakes the wait instead of waiting for the next key.
class WakeSignalsHeld {
public:
    WakeSignalsHeld()
    {
        sigset_t wake;
        sigemptyset(&wake);
        for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGWINCH})
            sigaddset(&wake, signal);
        sigprocmask(SIG_BLOCK, &wake, &duringWait_);
    }
    ~WakeSignalsHeld() { sigprocmask(SIG_SETMASK, &duringWait_, nullptr); }
    WakeSignalsHeld(const WakeSignalsHeld&) = delete;
    WakeSignalsHeld& operator=(const WakeSignalsHeld&) = delete;

    const sigset_t* duringWait() const { return &duringWait_; }

private:
    sigset_t duringWait_;
};

} // namespace

int16_t KeyboardReadKey()
{
    RefreshLocalScreen();
    if (!KeyboardPresent())
        return KeyEndOfInput;
    for (;;) {
        const WakeSignalsHeld held;
        uint8_t key = 0;
        if (KeyboardKeyWaiting(key))
            return key;
        // The read waits for the sysop: an end that a signal asked for is
        // taken here (a Ctrl-Break is the core's, as a key).
        TakeEndRequest();
        // A resize came, perhaps: the view redraws while the read waits.
        RefreshLocalScreen();
        switch (KeyboardReadOn(key, held.duringWait())) {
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
