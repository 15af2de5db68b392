#pragma once
// A first-in first-out queue of bytes with inline storage for `Capacity`
// bytes. A push onto a full queue is refused and changes nothing; a pop
// from an empty one gives nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

template <std::size_t Capacity>
class ByteFifo {
public:
    std::size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    bool Full() const { return count_ == Capacity; }

    bool Push(uint8_t byte)
    {
        if (Full())
            return false;
        bytes_[(head_ + count_) % Capacity] = byte;
        ++count_;
        return true;
    }

    std::optional<uint8_t> Pop()
    {
        if (Empty())
            return std::nullopt;
        const uint8_t byte = bytes_[head_];
        head_ = (head_ + 1) % Capacity;
        --count_;
        return byte;
    }

    void Clear()
    {
        head_ = 0;
        count_ = 0;
    }

private:
    std::array<uint8_t, Capacity> bytes_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
