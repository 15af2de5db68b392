#pragma once
// A line that waits for one caller (a listening socket, a pty nobody has
// opened yet), as a link. Until the door waits for
// him the line has no carrier; once he has come it is his connection, and
// the listening socket is closed. Where no caller comes within the wait,
// the line stays without carrier: the door ends as when a caller hangs up.
#include <cstdint>
#include <memory>

#include "platform/virtual_pc/links/open_link.h"

// The system's listening socket or unopened pty, closed when it is
// destroyed: one owner.
class CallerListener {
public:
    CallerListener() = default;
    virtual ~CallerListener() = default;
    CallerListener(const CallerListener&) = delete;
    CallerListener& operator=(const CallerListener&) = delete;
    // Waits until one caller connects, or `seconds` pass, or `giveUp` says
    // so (null then): the caller's line.
    virtual std::unique_ptr<Link> AcceptBefore(uint32_t seconds, GiveUpWaiting giveUp) = 0;
};

// `timeoutSeconds` 0: the call's time decides how long the door waits.
std::unique_ptr<Link> MakeListeningLink(std::unique_ptr<CallerListener> listener, int timeoutSeconds,
                                        GiveUpWaiting giveUp);
