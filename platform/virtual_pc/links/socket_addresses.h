#pragma once
// The addresses of a host and port for a stream socket, and the messages
// of the socket links. Both systems resolve through the same BSD call,
// getaddrinfo, declared by their own socket headers: a system room includes
// its header, then this one, and names its addrinfo and constants:
// StreamAddresses<addrinfo, AF_UNSPEC, SOCK_STREAM, AI_PASSIVE>.
#include <string>

// Where a socket link dials or listens, as its messages name it.
std::string SocketPlace(const std::string& host, const std::string& port);
std::string CannotResolve(const std::string& host, const std::string& port, const std::string& why);
std::string CannotListen(const std::string& host, const std::string& port, const std::string& why);
// `timedOut`: nobody answered within `timeoutSeconds`; else `why` tells.
std::string CannotConnect(const std::string& host, const std::string& port, bool timedOut, int timeoutSeconds,
                          const std::string& why);

template <typename AddressInfo, int AnyFamily, int Stream, int Passive>
class StreamAddresses {
public:
    StreamAddresses() = default;
    ~StreamAddresses()
    {
        if (first_ != nullptr)
            freeaddrinfo(first_);
    }
    StreamAddresses(const StreamAddresses&) = delete;
    StreamAddresses& operator=(const StreamAddresses&) = delete;

    // All addresses of `host` when it is empty (`passive`: to listen on);
    // false with `error` set, in the words `errorText` gives getaddrinfo's
    // error number, when there are none.
    template <typename ErrorText>
    bool Resolve(const std::string& host, const std::string& port, bool passive, std::string& error,
                 ErrorText errorText)
    {
        AddressInfo hints{};
        hints.ai_family = AnyFamily;
        hints.ai_socktype = Stream;
        hints.ai_flags = passive ? Passive : 0;
        const int result = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &first_);
        if (result == 0)
            return true;
        error = CannotResolve(host, port, errorText(result));
        return false;
    }

    // Takes over the addresses a lookup of its own found, to free them.
    void Take(AddressInfo* found)
    {
        if (first_ != nullptr)
            freeaddrinfo(first_);
        first_ = found;
    }

    const AddressInfo* First() const { return first_; }

private:
    AddressInfo* first_ = nullptr;
};
