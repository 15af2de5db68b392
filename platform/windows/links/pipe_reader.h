#pragma once
// Reads a handle that has neither overlapped I/O nor a look without a wait
// (an anonymous pipe, a file, and under Wine a Linux pipe, which
// PeekNamedPipe refuses) on a thread of its own, so that the program never
// blocks on it: what the thread read waits here, and an event is set while
// there is something to take.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/windows/api/windows_api.h"

class PipeReader {
public:
    // At most this much read ahead; the thread waits for room beyond it.
    static constexpr std::size_t ReadAheadLimit = 4096;

    // The thread starts at once, and runs when the reader is made; with
    // `readAtOnce` false it reads nothing until ReadFromNowOn.
    explicit PipeReader(HANDLE input, bool readAtOnce = true);
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Lets a reader made to wait read from now on.
    void ReadFromNowOn();
    // Up to `max` bytes that were read, without waiting.
    std::size_t Take(uint8_t* buffer, std::size_t max);
    // The input has ended and every byte of it was taken.
    bool Ended() const;
    // Set while bytes wait or the end has come.
    HANDLE Event() const;

    // What the reader and its thread share.
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
