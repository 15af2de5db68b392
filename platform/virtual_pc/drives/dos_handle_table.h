#pragma once
// The DOS handle table both hosts' drives keep, so that handle numbers, their
// limit and "too many open files" are those of DOS. `Slot` is a host's open
// file, with an `open` flag.
#include "platform/file_codes.h"

template <typename Slot>
class DosHandleTable {
public:
    // DOS opens handles 0 to 4 (standard input, output, error, auxiliary and
    // printer) for every program; its own files get 5 and up, 20 in all.
    static constexpr FileHandle FirstProgramHandle = 5;
    static constexpr FileHandle Size = 20;

    bool FindFree(FileHandle& handle) const
    {
        for (FileHandle candidate = FirstProgramHandle; candidate < Size; ++candidate) {
            if (!slots_[candidate].open) {
                handle = candidate;
                return true;
            }
        }
        return false;
    }

    // The open file behind the handle, or null.
    Slot* Find(FileHandle handle)
    {
        if (handle < FirstProgramHandle || handle >= Size || !slots_[handle].open)
            return nullptr;
        return &slots_[handle];
    }

    Slot& operator[](FileHandle handle) { return slots_[handle]; }

private:
    Slot slots_[Size];
};
