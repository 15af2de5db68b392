#pragma once
// Telnet command bytes and the option numbers this door negotiates.
#include <cstdint>

namespace Telnet {
constexpr uint8_t Se = 240;   // end of subnegotiation
constexpr uint8_t Sb = 250;   // start of subnegotiation
constexpr uint8_t Will = 251;
constexpr uint8_t Wont = 252;
constexpr uint8_t Do = 253;
constexpr uint8_t Dont = 254;
constexpr uint8_t Iac = 255;  // interpret as command

namespace Option {
constexpr uint8_t Binary = 0;
constexpr uint8_t Echo = 1;
constexpr uint8_t SuppressGoAhead = 3;
} // namespace Option
} // namespace Telnet
