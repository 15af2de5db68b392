// The local keyboard: the controlling terminal in raw mode, or standard
// input when it is no terminal and no link uses it. Ctrl-C (SIGINT) is
// Ctrl-Break.
#include "platform/keyboard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/host/links/line_signals.h"
#include "platform/host/terminal/keyboard_source.h"
#include "platform/host/pc/video_memory.h"
#include "base/control_codes.h"

namespace {

int keyboardFd = -1;
bool fromTerminal = false;
std::atomic<bool> breakPending{false};

void OnInterrupt(int) { breakPending.store(true); }

} // namespace

void KeyboardUse(int fd, bool isTerminal)
{
    keyboardFd = fd;
    fromTerminal = isTerminal;
}

void KeyboardInstallBreakHandler()
{
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns so the break is taken
    sigaction(SIGINT, &action, nullptr);
}

// A test hook, declared in platform/host/test_hooks.h.
void KeyboardRaiseBreak() { breakPending.store(true); }

bool KeyboardBreakPending() { return breakPending.load(); }

int16_t KeyboardReadKey()
{
    HostRefreshScreen();
    if (keyboardFd < 0)
        return KeyEndOfInput;
    for (;;) {
        if (breakPending.load())
            return CtrlC;
        TakeWaitingEnd(WaitingEnd::WithoutCtrlBreak);
        uint8_t byte = 0;
        const ssize_t got = read(keyboardFd, &byte, 1);
        if (got == 1) {
            if (byte == Lf && !fromTerminal)
                return Cr;
            if (byte == Del)
                return Bs;
            return byte;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return KeyEndOfInput;
    }
}

bool TakeCtrlBreak() { return breakPending.exchange(false); }
