// A thread started with every signal blocked takes none of them: the
// kernel gives a process's signal to a thread that has it unblocked, which
// leaves only the main flow. The main flow's own mask is as it was.
#include <csignal>
#include <pthread.h>
#include <thread>

#include "platform/virtual_pc/os/line_signals.h"

void StartThreadWithoutSignals(std::function<void()> work)
{
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread(std::move(work)).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
