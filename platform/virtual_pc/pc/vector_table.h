#pragma once
// The real-mode interrupt vector table: 256 far pointers, each at power-on
// pointing at a handler of the BIOS (a distinct one in the BIOS's segment).
#include <array>
#include <cstdint>

#include "platform/far_pointer.h"

class VectorTable {
public:
    static constexpr int Count = 256;

    VectorTable() { Reset(); }

    void Reset()
    {
        for (int vector = 0; vector < Count; ++vector)
            vectors_[vector] = BiosSegment << 16 | (BiosHandlerOffsets + static_cast<FarPointer>(vector) * 4);
    }
    FarPointer Get(uint8_t vector) const { return vectors_[vector]; }
    void Set(uint8_t vector, FarPointer handler) { vectors_[vector] = handler; }

private:
    static constexpr FarPointer BiosSegment = 0xF000;
    static constexpr FarPointer BiosHandlerOffsets = 0xE000;

    std::array<FarPointer, Count> vectors_{};
};
