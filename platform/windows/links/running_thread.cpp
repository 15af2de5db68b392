/*
 * Starts a detached thread and waits on a promise until it runs.
 */
#include "platform/windows/links/running_thread.h"

#include <future>
#include <thread>

void StartRunningThread(std::function<void()> work)
{
    std::promise<void> running;
    std::future<void> ran = running.get_future();
    std::thread([work = std::move(work), running = std::move(running)]() mutable {
        // Set before the work, so the caller never waits for the work itself.
        running.set_value();
        work();
    }).detach();
    ran.wait();
}
