#pragma once
// The host name of a dial looked up within the dial's own bound: a name
// server that never answers holds the dial no longer than its time-out, and
// a signal that ends the program ends the lookup as it ends the connect.
#include <chrono>
#include <netdb.h>
#include <string>

#include "platform/virtual_pc/os/link_kinds.h"

// Addresses for a TCP connection to `host`:`port` (a numeric port), in
// `found` (the caller frees them with freeaddrinfo). A numeric address is
// taken at once; a name is looked up in a thread of its own, which the
// dial waits for until `deadline` (`boundSeconds` from its start), a
// hang-up, or `giveUp`. False with `why` set when there are none: the
// resolver's reason, "no answer within S s", or an interrupted wait.
bool LookUpBefore(const std::string& host, const std::string& port, std::chrono::steady_clock::time_point deadline,
                  int boundSeconds, GiveUpWaiting giveUp, addrinfo*& found, std::string& why);
