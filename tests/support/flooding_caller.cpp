/*
 * Waits for the door's RIP query, answers it, then pushes filler at the socket, checking `stop`
 * before every round of both loops so that another thread can end either one.
 */
#include "tests/support/flooding_caller.h"

#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/scripted_caller.h"

namespace {

constexpr std::size_t FloodChunk = 64 * 1024;
constexpr auto FloodPause = std::chrono::milliseconds(10);
constexpr int QueryPollMilliseconds = 20;

} // namespace

void AnswerRipAndFlood(int line, std::chrono::steady_clock::duration length, const std::atomic<bool>& stop,
                       std::size_t& sent)
{
    std::string received;
    char buffer[4096];
    // The whole text so far is searched, so a query split over two reads is still found.
    while (!stop.load() && received.find(RipQuery) == std::string::npos) {
        pollfd entry{line, POLLIN, 0};
        if (poll(&entry, 1, QueryPollMilliseconds) > 0) {
            const ssize_t got = read(line, buffer, sizeof buffer);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }
    send(line, "R", 1, MSG_NOSIGNAL);
    const std::string flood(FloodChunk, 'x');
    const auto end = std::chrono::steady_clock::now() + length;
    while (!stop.load() && std::chrono::steady_clock::now() < end) {
        // A full socket buffer makes this return at once instead of blocking past `length`; a
        // partial send adds just the bytes taken.
        const ssize_t put = send(line, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0)
            sent += static_cast<std::size_t>(put);
        std::this_thread::sleep_for(FloodPause);
    }
}
