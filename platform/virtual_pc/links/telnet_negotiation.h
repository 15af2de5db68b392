#pragma once
// The door's side of telnet option negotiation. At connect it offers
// binary, suppress-go-ahead and echo on its side and asks the caller for
// binary and suppress-go-ahead; every other option is refused. Answers
// follow the rule that a request for the state an option is already in,
// and the answer to one's own request, get no reply, so two sides never
// loop. Each option of each side is answered at most AnswersPerOption
// times: a caller who repeats requests without end gets silence, so the
// replies to a flood stay a few kilobytes in all.
#include <array>
#include <cstdint>
#include <vector>

class TelnetNegotiation {
public:
    // A request, a change of mind and nothing more: every reply past this
    // many for one option and side is left out.
    static constexpr uint8_t AnswersPerOption = 2;

    // The commands sent when the connection opens.
    std::vector<uint8_t> Opening();
    // The reply to a received verb (WILL, WONT, DO, DONT) for `option`;
    // empty when none is due.
    std::vector<uint8_t> Answer(uint8_t verb, uint8_t option);

    bool DoorWill(uint8_t option) const { return door_[option] == OptionState::On; }
    bool CallerWill(uint8_t option) const { return caller_[option] == OptionState::On; }

private:
    enum class OptionState : uint8_t { Off, On, Asked };
    // One state for each of the 256 option numbers.
    using OptionStates = std::array<OptionState, 256>;

    // DO/DONT concern the door's side, WILL/WONT the caller's.
    std::vector<uint8_t> AnswerForSide(OptionStates& side, std::array<uint8_t, 256>& answers, bool supported,
                                       bool enable, uint8_t agree, uint8_t refuse, uint8_t option);

    OptionStates door_{};
    OptionStates caller_{};
    std::array<uint8_t, 256> doorAnswers_{};
    std::array<uint8_t, 256> callerAnswers_{};
};
