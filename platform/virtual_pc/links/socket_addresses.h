#pragma once
// The addresses of a host and port for a stream socket, and the messages
// of the socket links. Both systems resolve through the same BSD call,
// getaddrinfo, declared by their own socket headers: a system room includes
// its header, then this one, and names its addrinfo and error text in
// `Sockets`:
//
//   struct Sockets {
//       using AddressInfo = addrinfo;
//       static constexpr int AnyFamily = AF_UNSPEC, Stream = SOCK_STREAM, Passive = AI_PASSIVE;
//       static std::string ResolveErrorText(int error);
//   };
#include <string>

// Where a socket link dials or listens, as its messages name it.
std::string SocketPlace(const std::string& host, const std::string& port);
std::string CannotListen(const std::string& host, const std::string& port, const std::string& why);
// `timedOut`: nobody answered within `timeoutSeconds`; else `why` tells.
std::string CannotConnect(const std::string& host, const std::string& port, bool timedOut, int timeoutSeconds,
                          const std::string& why);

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

    // All addresses of `host` when it is empty (`passive`: to listen on).
    bool Resolve(const std::string& host, const std::string& port, bool passive, std::string& error)
    {
        AddressInfo hints{};
        hints.ai_family = Sockets::AnyFamily;
        hints.ai_socktype = Sockets::Stream;
        hints.ai_flags = passive ? Sockets::Passive : 0;
        const int result = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &first_);
        if (result == 0)
            return true;
        error = "cannot resolve " + SocketPlace(host, port) + ": " + Sockets::ResolveErrorText(result);
        return false;
    }

    const AddressInfo* First() const { return first_; }

private:
    AddressInfo* first_ = nullptr;
};
