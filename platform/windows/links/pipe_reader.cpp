#include "platform/windows/links/pipe_reader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/windows/links/running_thread.h"

struct PipeReader::Shared {
    HANDLE input;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::mutex mutex;
    std::condition_variable room;
    std::string waiting;
    bool ended = false;
    bool abandoned = false;
    bool reading = true;

    ~Shared() { CloseHandle(event); }
};

namespace {

constexpr std::size_t ReadSize = 512;

// The thread holds the shared state, so that it outlives a reader that is
// gone while a read still blocks.
void ReadOn(const std::shared_ptr<PipeReader::Shared>& shared)
{
    char bytes[ReadSize];
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->room.wait(lock, [&] { return shared->abandoned || shared->reading; });
        if (shared->abandoned)
            return;
    }
    for (;;) {
        DWORD got = 0;
        const bool read = ReadFile(shared->input, bytes, sizeof bytes, &got, nullptr) && got > 0;
        std::unique_lock<std::mutex> lock(shared->mutex);
        if (!read) {
            shared->ended = true;
            SetEvent(shared->event);
            return;
        }
        shared->waiting.append(bytes, got);
        SetEvent(shared->event);
        shared->room.wait(lock, [&] { return shared->abandoned || shared->waiting.size() < PipeReader::ReadAheadLimit; });
        if (shared->abandoned)
            return;
    }
}

} // namespace

PipeReader::PipeReader(HANDLE input, bool readAtOnce) : shared_(std::make_shared<Shared>())
{
    shared_->input = input;
    shared_->reading = readAtOnce;
    StartRunningThread([shared = shared_] { ReadOn(shared); });
}

void PipeReader::ReadFromNowOn()
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->reading = true;
    shared_->room.notify_all();
}

PipeReader::~PipeReader()
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->room.notify_all();
}

std::size_t PipeReader::Take(uint8_t* buffer, std::size_t max)
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    const std::size_t taken = std::min(max, shared_->waiting.size());
    std::memcpy(buffer, shared_->waiting.data(), taken);
    shared_->waiting.erase(0, taken);
    if (shared_->waiting.empty() && !shared_->ended)
        ResetEvent(shared_->event);
    shared_->room.notify_all();
    return taken;
}

bool PipeReader::Ended() const
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->ended && shared_->waiting.empty();
}

HANDLE PipeReader::Event() const { return shared_->event; }
