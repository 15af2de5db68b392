#pragma once
// The PC's I/O port space: devices claim ranges of ports; a port that no
// device claims reads 0xFF (nothing drives the data bus) and ignores writes.
#include <cstdint>
#include <functional>
#include <vector>

class IoBus {
public:
    using Reader = std::function<uint8_t(uint16_t offset)>;
    using Writer = std::function<void(uint16_t offset, uint8_t value)>;

    static constexpr uint8_t FloatingBus = 0xFF;

    // Ports first .. first + count - 1 go to the device, which sees them
    // as offsets from `first`. A later claim of the same range replaces it.
    void Map(uint16_t first, uint16_t count, Reader reader, Writer writer);
    void Unmap(uint16_t first);
    void Clear();

    uint8_t Read(uint16_t port) const;
    void Write(uint16_t port, uint8_t value) const;

private:
    struct Range {
        uint16_t first;
        uint16_t count;
        Reader reader;
        Writer writer;
    };
    const Range* Find(uint16_t port) const;

    std::vector<Range> ranges_;
};
