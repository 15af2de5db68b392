/*
 * Builds the error texts of the socket links in one place, so that each failure names its host and
 * port in the same form through SocketPlace, with "*" for an empty host.
 */
#include "platform/virtual_pc/links/socket_addresses.h"

std::string SocketPlace(const std::string& host, const std::string& port)
{
    return (host.empty() ? std::string("*") : host) + ":" + port;
}

std::string CannotResolve(const std::string& host, const std::string& port, const std::string& why)
{
    return "cannot resolve " + SocketPlace(host, port) + ": " + why;
}

std::string CannotListen(const std::string& host, const std::string& port, const std::string& why)
{
    return "cannot listen on " + SocketPlace(host, port) + ": " + why;
}

std::string CannotConnect(const std::string& host, const std::string& port, bool timedOut, int timeoutSeconds,
                          const std::string& why)
{
    // On a timeout `why` is ignored; otherwise `timeoutSeconds` is.
    return "cannot connect to " + SocketPlace(host, port) + ": " +
           (timedOut ? NoAnswerWithin(timeoutSeconds) : why);
}

std::string NoAnswerWithin(int boundSeconds) { return "no answer within " + std::to_string(boundSeconds) + " s"; }
