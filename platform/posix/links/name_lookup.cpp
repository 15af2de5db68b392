// A name lookup that the dial can leave: getaddrinfo() blocks for as long as
// the resolver's own time-outs last (attempts times timeout, per server),
// and a signal does not stop it. It runs in a thread of its own with every
// signal blocked, so that the signals reach the main flow, which waits for
// the answer in short slices and looks at its deadline and the ends asked
// for between them. A lookup left behind finishes in its thread and frees
// what it found there.
#include "platform/posix/links/name_lookup.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "platform/virtual_pc/os/line_signals.h"

namespace {

using Clock = std::chrono::steady_clock;

// The main flow looks this often for a signal that ends the wait.
constexpr auto SignalLook = std::chrono::milliseconds(200);

struct Lookup {
    std::string host, port;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;
    int result = 0;
    addrinfo* found = nullptr;
};

addrinfo StreamHints(int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}

void LookUp(const std::shared_ptr<Lookup>& lookup)
{
    const addrinfo hints = StreamHints(0);
    addrinfo* found = nullptr;
    const int result = getaddrinfo(lookup->host.c_str(), lookup->port.c_str(), &hints, &found);
    const std::lock_guard<std::mutex> lock(lookup->mutex);
    if (lookup->abandoned) {
        if (result == 0)
            freeaddrinfo(found);
        return;
    }
    lookup->done = true;
    lookup->result = result;
    lookup->found = found;
    lookup->answered.notify_one();
}

// The thread starts with every signal blocked, and the main flow's mask is
// as it was.
void StartWithSignalsBlocked(const std::shared_ptr<Lookup>& lookup)
{
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread(LookUp, lookup).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

bool LookUpBefore(const std::string& host, const std::string& port, Clock::time_point deadline, int boundSeconds,
                  GiveUpWaiting giveUp, addrinfo*& found, std::string& why)
{
    found = nullptr;
    const addrinfo numeric = StreamHints(AI_NUMERICHOST | AI_NUMERICSERV);
    const int numericResult = getaddrinfo(host.c_str(), port.c_str(), &numeric, &found);
    if (numericResult == 0)
        return true;
    if (numericResult != EAI_NONAME) {
        why = gai_strerror(numericResult);
        return false;
    }

    const auto lookup = std::make_shared<Lookup>();
    lookup->host = host;
    lookup->port = port;
    StartWithSignalsBlocked(lookup);
    std::unique_lock<std::mutex> lock(lookup->mutex);
    for (;;) {
        if (lookup->done)
            break;
        if (HangUpSignalled() || (giveUp != nullptr && giveUp())) {
            why = std::strerror(EINTR);
            lookup->abandoned = true;
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            why = "no answer within " + std::to_string(boundSeconds) + " s";
            lookup->abandoned = true;
            return false;
        }
        lookup->answered.wait_until(lock, std::min(deadline, now + SignalLook));
    }
    if (lookup->result != 0) {
        why = gai_strerror(lookup->result);
        return false;
    }
    found = lookup->found;
    return true;
}
