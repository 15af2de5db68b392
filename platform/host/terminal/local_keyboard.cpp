#include "platform/host/terminal/local_keyboard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "base/control_codes.h"
#include "platform/host/terminal/charset.h"
#include "platform/host/terminal/key_decoder.h"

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

constexpr long NanosecondsPerMillisecond = 1000000;

// 1 when the keyboard has a byte within the wait (none: no bound), 0 when
// it has none, -1 when a signal came first.
int ByteWithin(const timespec* wait, const sigset_t* waitMask)
{
    pollfd entry{keyboardFd, POLLIN, 0};
    return ppoll(&entry, 1, wait, waitMask);
}

void OnInterrupt(int) { breakPending.store(true); }

} // namespace

void KeyboardUse(int fd, bool isTerminal)
{
    keyboardFd = fd;
    fromTerminal = isTerminal;
    decoder.UseEightBitSet(isTerminal && !CharsetIsUtf8() ? CharsetKeyCode : nullptr);
}

void KeyboardInstallBreakHandler()
{
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns so the break is taken
    sigaction(SIGINT, &action, nullptr);
}

void KeyboardNoteBreak() { breakPending.store(true); }

bool KeyboardBreakPending() { return breakPending.load(); }

// Asked at console output: a plain load first, the exchange only when a
// break waits.
bool KeyboardTakeBreak()
{
    return breakPending.load(std::memory_order_relaxed) && breakPending.exchange(false);
}

bool KeyboardPresent() { return keyboardFd >= 0; }

bool KeyboardKeyWaiting(uint8_t& key)
{
    if (decodedNext < decodedCount) {
        key = decodedKeys[decodedNext++];
        return true;
    }
    if (!breakPending.load())
        return false;
    key = CtrlC;
    return true;
}

KeyboardRead KeyboardReadOn(uint8_t& key, const sigset_t* waitMask)
{
    if (fromTerminal && decoder.Pending()) {
        const timespec sequenceWait{0, SequenceWaitMilliseconds * NanosecondsPerMillisecond};
        const int ready = ByteWithin(&sequenceWait, waitMask);
        if (ready < 0 && errno == EINTR)
            return KeyboardRead::Again;
        if (ready <= 0) {
            decodedCount = decoder.End(decodedKeys);
            decodedNext = 0;
            return KeyboardRead::Again;
        }
    } else if (waitMask != nullptr && ByteWithin(nullptr, waitMask) < 0) {
        return KeyboardRead::Again;
    }
    uint8_t byte = 0;
    const ssize_t got = read(keyboardFd, &byte, 1);
    if (got == 1) {
        if (fromTerminal) {
            decodedCount = decoder.Feed(byte, decodedKeys);
            decodedNext = 0;
            return KeyboardRead::Again;
        }
        if (byte == Lf)
            key = Cr;
        else if (byte == Del)
            key = Bs;
        else
            key = byte;
        return KeyboardRead::Key;
    }
    if (got < 0 && errno == EINTR)
        return KeyboardRead::Again;
    return KeyboardRead::EndOfInput;
}
