#pragma once
// Turns what a terminal sends for its keys into what a PC keyboard gives:
// a character in code page 437, or 0 followed by the scan code of an
// extended key. It reads the usual xterm and VT forms of the cursor keys,
// Home, End, Insert, Delete, Page Up and Down and F1 to F12, with their
// Shift, Ctrl and Alt modifiers, and UTF-8 text (or an 8-bit set's text). A character without a code
// page 437 glyph, an unknown sequence and invalid UTF-8 give nothing; an
// unfinished sequence is never given in part.
#include <cstddef>
#include <cstdint>

class KeyDecoder {
public:
    // Most codes one byte can complete: an extended key, or a lone ESC and
    // the control byte that followed it.
    static constexpr std::size_t MaxCodes = 2;

    // The code page 437 code of a byte from 128 up that a terminal with an
    // 8-bit character set types, or -1 when it has none.
    using EightBitKey = int (*)(uint8_t byte);
    // Such a terminal's bytes from 128 up are its characters, not UTF-8.
    void UseEightBitSet(EightBitKey keyOf) { eightBit_ = keyOf; }

    // Takes the terminal's next byte; puts the PC key codes it completes
    // into `codes` and gives their number.
    std::size_t Feed(uint8_t byte, uint8_t codes[MaxCodes]);
    // A sequence is under way: its rest is still to come.
    bool Pending() const { return state_ != State::Ground; }
    // The terminal sent nothing more for a while: an ESC alone is the Esc
    // key; any other unfinished sequence is dropped.
    std::size_t End(uint8_t codes[MaxCodes]);

private:
    enum class State : uint8_t { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 };

    static constexpr std::size_t MaxParameters = 2;
    static constexpr uint16_t ParameterLimit = 999;

    std::size_t Ground(uint8_t byte, uint8_t codes[MaxCodes]);
    std::size_t CsiByte(uint8_t byte, uint8_t codes[MaxCodes]);
    std::size_t Ss3Byte(uint8_t byte, uint8_t codes[MaxCodes]);
    std::size_t Utf8Byte(uint8_t byte, uint8_t codes[MaxCodes]);
    std::size_t StartUtf8(uint8_t lead);
    std::size_t FinishCsi(uint8_t final, uint8_t codes[MaxCodes]) const;
    void StartSequence();

    State state_ = State::Ground;
    EightBitKey eightBit_ = nullptr;
    // Escape sequences: up to two numeric parameters; `spoiled` marks a
    // form no key uses (private markers, intermediates, long numbers).
    uint16_t parameters_[MaxParameters] = {};
    std::size_t parameterCount_ = 0;
    bool spoiled_ = false;
    // UTF-8: the code point so far, the continuation bytes still due, and
    // the least and greatest values the second byte may have.
    char32_t codePoint_ = 0;
    uint8_t continuationsDue_ = 0;
    uint8_t secondLow_ = 0;
    uint8_t secondHigh_ = 0;
    bool firstContinuation_ = false;
};
