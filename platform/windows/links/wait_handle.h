#pragma once
// A Windows link's wait handles through the PC model's link interface,
// which speaks of descriptors as int (pc/link.h): a handle is passed as
// its 32-bit value, which Windows keeps significant for every kernel handle
// so that 32- and 64-bit processes can share them (HandleToLong).
#include "platform/windows/api/windows_api.h"

constexpr int NoWaitHandle = -1;

inline int WaitFromHandle(HANDLE handle) { return handle == nullptr ? NoWaitHandle : HandleToLong(handle); }
inline HANDLE HandleFromWait(int wait) { return LongToHandle(wait); }
