#pragma once
// A DOS read or write of `count` bytes, made of the steps that the system's
// call takes: DOS moves all it can and reports a short count, not an error,
// at the file's end or on a full disk.
#include <cstdint>

#include "platform/file_codes.h"

// `step(from, moved)` moves what it can of the bytes from `from` on, sets
// `moved` and gives 0 or the DOS error that ends the transfer; a step that
// moves nothing ends it without one.
template <typename Step>
uint16_t TransferInSteps(uint16_t count, uint16_t& done, Step step)
{
    done = 0;
    while (done < count) {
        uint16_t moved = 0;
        if (const uint16_t error = step(done, moved))
            return error;
        if (moved == 0)
            break;
        done = static_cast<uint16_t>(done + moved);
    }
    return DosError::None;
}
