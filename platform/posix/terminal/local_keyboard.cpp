#include "platform/posix/terminal/local_keyboard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

#include "base/control_codes.h"
#include "platform/posix/terminal/charset.h"
#include "platform/posix/terminal/terminal_view.h"
#include "platform/virtual_pc/os/end_requests.h"
#include "platform/virtual_pc/sysop/key_decoder.h"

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

// The signals a waiting read answers: a Ctrl-Break, an end asked for, a
// hang-up, a resize. They are held from before the flags they set are
// looked at to the wait itself, which lets them in: one that comes between
// the look and the wait still wakes the wait instead of waiting for the
// next key.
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

// What the caller's loop takes before it reads again.
bool SignalNewsWaits()
{
    return breakPending.load() || PendingEndRequest() != EndRequest::None || TerminalViewResizePending();
}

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

KeyboardRead KeyboardReadOn(uint8_t& key)
{
    const WakeSignalsHeld held;
    if (SignalNewsWaits())
        return KeyboardRead::Again;
    if (fromTerminal && decoder.Pending()) {
        const timespec sequenceWait{0, SequenceWaitMilliseconds * NanosecondsPerMillisecond};
        const int ready = ByteWithin(&sequenceWait, held.duringWait());
        if (ready < 0 && errno == EINTR)
            return KeyboardRead::Again;
        if (ready <= 0) {
            decodedCount = decoder.End(decodedKeys);
            decodedNext = 0;
            return KeyboardRead::Again;
        }
    } else if (ByteWithin(nullptr, held.duringWait()) < 0) {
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
