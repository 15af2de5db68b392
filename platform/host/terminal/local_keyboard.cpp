// The local keyboard: the controlling terminal in raw mode, or standard
// input when it is no terminal and no link uses it. Ctrl-C (SIGINT) is
// Ctrl-Break. What the terminal sends goes through the key decoder; standard
// input gives its bytes as they are, as a DOS redirection would.
#include "platform/keyboard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "base/control_codes.h"
#include "platform/host/links/line_signals.h"
#include "platform/host/pc/video_memory.h"
#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/keyboard_source.h"

namespace {

int keyboardFd = -1;
bool fromTerminal = false;
std::atomic<bool> breakPending{false};

// How long the rest of a key's sequence may take after its ESC; after that
// the ESC was the Esc key.
constexpr int SequenceWaitMilliseconds = 100;

KeyDecoder decoder;
uint8_t decodedKeys[KeyDecoder::MaxCodes];
std::size_t decodedCount = 0;
std::size_t decodedNext = 0;

// 1 when the terminal has a byte within the wait, 0 when it has none, -1
// when a signal came first.
int ByteWithin(int milliseconds)
{
    pollfd entry{keyboardFd, POLLIN, 0};
    return poll(&entry, 1, milliseconds);
}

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
        if (decodedNext < decodedCount)
            return decodedKeys[decodedNext++];
        if (breakPending.load())
            return CtrlC;
        TakeWaitingEnd(WaitingEnd::WithoutCtrlBreak);
        if (fromTerminal && decoder.Pending()) {
            const int ready = ByteWithin(SequenceWaitMilliseconds);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0) {
                decodedCount = decoder.End(decodedKeys);
                decodedNext = 0;
                continue;
            }
        }
        uint8_t byte = 0;
        const ssize_t got = read(keyboardFd, &byte, 1);
        if (got == 1) {
            if (fromTerminal) {
                decodedCount = decoder.Feed(byte, decodedKeys);
                decodedNext = 0;
                continue;
            }
            if (byte == Lf)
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
