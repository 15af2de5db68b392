#pragma once
// Takes telnet commands out of the received byte stream, one byte at a
// time, so a command split across two reads resumes where it stopped.
#include <cstdint>

struct TelnetEvent {
    enum class Kind {
        None,        // the byte belonged to a command and is dropped
        Data,        // `value` is a byte of the caller's data
        Negotiation, // `verb` (WILL, WONT, DO, DONT) for option `value`
    };
    Kind kind = Kind::None;
    uint8_t verb = 0;
    uint8_t value = 0;
};

class TelnetFilter {
public:
    TelnetEvent Step(uint8_t byte);

private:
    enum class State {
        Data,                  // plain bytes
        Command,               // after IAC
        Option,                // after IAC and a negotiation verb
        Subnegotiation,        // inside IAC SB ... IAC SE, bytes dropped
        SubnegotiationCommand, // after IAC inside a subnegotiation
    };

    State state_ = State::Data;
    uint8_t verb_ = 0;
};
