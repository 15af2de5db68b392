#include "platform/virtual_pc/links/telnet_filter.h"

#include "platform/virtual_pc/links/telnet_protocol.h"

namespace {

bool IsNegotiationVerb(uint8_t byte)
{
    return byte == Telnet::Will || byte == Telnet::Wont || byte == Telnet::Do || byte == Telnet::Dont;
}

TelnetEvent Data(uint8_t byte) { return {TelnetEvent::Kind::Data, 0, byte}; }

} // namespace

TelnetEvent TelnetFilter::Step(uint8_t byte)
{
    switch (state_) {
    case State::Data:
        if (byte == Telnet::Iac) {
            state_ = State::Command;
            return {};
        }
        return Data(byte);

    case State::Command:
        if (byte == Telnet::Iac) {
            state_ = State::Data;
            return Data(Telnet::Iac);
        }
        if (IsNegotiationVerb(byte)) {
            verb_ = byte;
            state_ = State::Option;
            return {};
        }
        // Any other command (NOP, GA, AYT, a stray SE, ...) is dropped whole.
        state_ = byte == Telnet::Sb ? State::Subnegotiation : State::Data;
        return {};

    case State::Option:
        state_ = State::Data;
        return {TelnetEvent::Kind::Negotiation, verb_, byte};

    case State::Subnegotiation:
        if (byte == Telnet::Iac)
            state_ = State::SubnegotiationCommand;
        return {};

    case State::SubnegotiationCommand:
        // IAC IAC is a data byte of the subnegotiation; only IAC SE ends it.
        state_ = byte == Telnet::Se ? State::Data : State::Subnegotiation;
        return {};
    }
    return {};
}
