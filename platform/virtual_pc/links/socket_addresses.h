#pragma once
// The addresses of a host and port for a stream socket, and the messages
// of the socket links. Both systems resolve through the same BSD call,
// getaddrinfo, declared by their own socket headers: a system room includes
// its header, then this one, and names what its header calls things in a
// struct of its own:
//
//   struct Sockets {
//       using AddressInfo = addrinfo;
//       static constexpr int AnyFamily = AF_UNSPEC, Stream = SOCK_STREAM, Passive = AI_PASSIVE,
//                            NumericOnly = AI_NUMERICHOST | AI_NUMERICSERV, NoSuchName = EAI_NONAME;
//       static std::string ErrorText(int error); // getaddrinfo's error number in words
//   };
//   using AddressList = StreamAddresses<Sockets>;
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/virtual_pc/os/line_signals.h"
#include "platform/virtual_pc/os/link_kinds.h"

// Where a socket link dials or listens, as its messages name it.
std::string SocketPlace(const std::string& host, const std::string& port);
std::string CannotResolve(const std::string& host, const std::string& port, const std::string& why);
std::string CannotListen(const std::string& host, const std::string& port, const std::string& why);
// `timedOut`: nobody answered within `timeoutSeconds`; else `why` tells.
std::string CannotConnect(const std::string& host, const std::string& port, bool timedOut, int timeoutSeconds,
                          const std::string& why);
// Why a name lookup given up at the dial's bound found nothing.
std::string NoAnswerWithin(int boundSeconds);

template <typename Sockets>
class StreamAddresses {
public:
    using AddressInfo = typename Sockets::AddressInfo;

    StreamAddresses() = default;
    ~StreamAddresses()
    {
        if (first_ != nullptr)
            freeaddrinfo(first_);
    }
    StreamAddresses(const StreamAddresses&) = delete;
    StreamAddresses& operator=(const StreamAddresses&) = delete;

    // All addresses of `host`, or every local one when it is empty
    // (`passive`: to listen on); false with `error` set when there are none.
    bool Resolve(const std::string& host, const std::string& port, bool passive, std::string& error)
    {
        const AddressInfo hints = Hints(passive ? Sockets::Passive : 0);
        const int result = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &first_);
        if (result == 0)
            return true;
        error = CannotResolve(host, port, Sockets::ErrorText(result));
        return false;
    }

    // The addresses of `host` to dial, found before `deadline` (the dial's
    // bound of `boundSeconds`), a hang-up, or `giveUp`. getaddrinfo blocks
    // for as long as the resolver's own time-outs last, and nothing stops
    // it: a numeric address is taken at once, and a name is looked up in a
    // thread of its own that the dial waits for in slices, looking at its
    // deadline and the ends asked for between them. A lookup left behind
    // finishes in its thread and frees what it found there.
    bool ResolveBefore(const std::string& host, const std::string& port, std::chrono::steady_clock::time_point deadline,
                       int boundSeconds, GiveUpWaiting giveUp, std::string& error)
    {
        const AddressInfo numeric = Hints(Sockets::NumericOnly);
        const int numericResult = getaddrinfo(host.c_str(), port.c_str(), &numeric, &first_);
        if (numericResult == 0)
            return true;
        if (numericResult != Sockets::NoSuchName) {
            error = CannotResolve(host, port, Sockets::ErrorText(numericResult));
            return false;
        }

        const auto lookup = std::make_shared<Lookup>();
        lookup->host = host;
        lookup->port = port;
        StartThreadWithoutSignals([lookup] { LookUp(*lookup); });
        std::unique_lock<std::mutex> lock(lookup->mutex);
        for (;;) {
            if (lookup->done)
                break;
            if (HangUpSignalled() || (giveUp != nullptr && giveUp())) {
                lookup->abandoned = true;
                error = CannotResolve(host, port, std::strerror(EINTR));
                return false;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                lookup->abandoned = true;
                error = CannotResolve(host, port, NoAnswerWithin(boundSeconds));
                return false;
            }
            lookup->answered.wait_until(lock, std::min(deadline, now + EndLook));
        }
        if (lookup->result != 0) {
            error = CannotResolve(host, port, Sockets::ErrorText(lookup->result));
            return false;
        }
        first_ = lookup->found;
        return true;
    }

    const AddressInfo* First() const { return first_; }

private:
    // The dial looks this often for an end of the program while a name
    // lookup goes on.
    static constexpr std::chrono::milliseconds EndLook{200};

    struct Lookup {
        std::string host, port;
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool abandoned = false;
        int result = 0;
        AddressInfo* found = nullptr;
    };

    static AddressInfo Hints(int flags)
    {
        AddressInfo hints{};
        hints.ai_family = Sockets::AnyFamily;
        hints.ai_socktype = Sockets::Stream;
        hints.ai_flags = flags;
        return hints;
    }

    static void LookUp(Lookup& lookup)
    {
        const AddressInfo hints = Hints(0);
        AddressInfo* found = nullptr;
        const int result = getaddrinfo(lookup.host.c_str(), lookup.port.c_str(), &hints, &found);
        const std::lock_guard<std::mutex> lock(lookup.mutex);
        if (lookup.abandoned) {
            if (result == 0)
                freeaddrinfo(found);
            return;
        }
        lookup.done = true;
        lookup.result = result;
        lookup.found = found;
        lookup.answered.notify_one();
    }

    AddressInfo* first_ = nullptr;
};
