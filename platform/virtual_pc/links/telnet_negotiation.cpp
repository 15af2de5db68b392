#include "platform/virtual_pc/links/telnet_negotiation.h"

#include "platform/virtual_pc/links/telnet_protocol.h"

namespace {

bool DoorOffers(uint8_t option)
{
    return option == Telnet::Option::Binary || option == Telnet::Option::SuppressGoAhead ||
           option == Telnet::Option::Echo;
}

bool DoorAccepts(uint8_t option)
{
    return option == Telnet::Option::Binary || option == Telnet::Option::SuppressGoAhead;
}

std::vector<uint8_t> Command(uint8_t verb, uint8_t option) { return {Telnet::Iac, verb, option}; }

} // namespace

std::vector<uint8_t> TelnetNegotiation::Opening()
{
    struct Request {
        uint8_t verb;
        uint8_t option;
    };
    constexpr Request Requests[] = {
        {Telnet::Will, Telnet::Option::Binary},          {Telnet::Do, Telnet::Option::Binary},
        {Telnet::Will, Telnet::Option::SuppressGoAhead}, {Telnet::Do, Telnet::Option::SuppressGoAhead},
        {Telnet::Will, Telnet::Option::Echo},
    };
    std::vector<uint8_t> bytes;
    for (const Request& request : Requests) {
        auto& side = request.verb == Telnet::Will ? door_ : caller_;
        side[request.option] = OptionState::Asked;
        const std::vector<uint8_t> command = Command(request.verb, request.option);
        bytes.insert(bytes.end(), command.begin(), command.end());
    }
    return bytes;
}

std::vector<uint8_t> TelnetNegotiation::Answer(uint8_t verb, uint8_t option)
{
    switch (verb) {
    case Telnet::Do:
        return AnswerForSide(door_, doorAnswers_, DoorOffers(option), true, Telnet::Will, Telnet::Wont, option);
    case Telnet::Dont:
        return AnswerForSide(door_, doorAnswers_, DoorOffers(option), false, Telnet::Will, Telnet::Wont, option);
    case Telnet::Will:
        return AnswerForSide(caller_, callerAnswers_, DoorAccepts(option), true, Telnet::Do, Telnet::Dont, option);
    case Telnet::Wont:
        return AnswerForSide(caller_, callerAnswers_, DoorAccepts(option), false, Telnet::Do, Telnet::Dont, option);
    }
    return {};
}

std::vector<uint8_t> TelnetNegotiation::AnswerForSide(OptionStates& side, std::array<uint8_t, 256>& answers,
                                                      bool supported, bool enable, uint8_t agree, uint8_t refuse,
                                                      uint8_t option)
{
    OptionState& state = side[option];
    std::vector<uint8_t> reply;
    if (!enable) {
        // A refusal of our own request, or a request to turn off what is off,
        // needs no reply; turning off what was on is confirmed. Turning off
        // is always obeyed, answered or not.
        const bool wasOn = state == OptionState::On;
        state = OptionState::Off;
        if (wasOn)
            reply = Command(refuse, option);
    } else if (!supported) {
        reply = Command(refuse, option);
    } else if (state == OptionState::Asked) {
        state = OptionState::On; // the answer to our own request
    } else if (state == OptionState::Off) {
        // Past the limit a request to turn on is not agreed to, so the
        // state stays as the caller was last told.
        if (answers[option] >= AnswersPerOption)
            return {};
        state = OptionState::On;
        reply = Command(agree, option);
    }
    if (reply.empty())
        return reply;
    if (answers[option] >= AnswersPerOption)
        return {};
    ++answers[option];
    return reply;
}
