#include "platform/virtual_pc/sysop/key_decoder.h"

#include <array>

#include "base/control_codes.h"
#include "platform/virtual_pc/sysop/cp437.h"

namespace {

constexpr uint8_t ExtendedKeyPrefix = 0;
constexpr uint8_t CtrlAtScanCode = 0x03;
constexpr uint8_t CsiIntroducer = '[';
constexpr uint8_t Ss3Introducer = 'O';
constexpr uint8_t LinuxFunctionIntroducer = '[';
constexpr uint8_t ParameterSeparator = ';';

// Bytes of a control sequence: parameters, intermediates, the final byte.
constexpr uint8_t FirstParameterByte = 0x30;
constexpr uint8_t LastParameterByte = 0x3F;
constexpr uint8_t FirstIntermediateByte = 0x20;
constexpr uint8_t LastIntermediateByte = 0x2F;
constexpr uint8_t FirstFinalByte = 0x40;
constexpr uint8_t LastFinalByte = 0x7E;
constexpr uint8_t FirstNonControl = 0x20;
constexpr uint8_t FirstNonAscii = 0x80;

// UTF-8 lead bytes and their ranges.
constexpr uint8_t ContinuationMask = 0xC0;
constexpr uint8_t ContinuationBits = 0x80;
constexpr uint8_t ContinuationPayload = 0x3F;
constexpr uint8_t FirstTwoByteLead = 0xC2; // C0 and C1 could only start overlong forms
constexpr uint8_t FirstThreeByteLead = 0xE0;
constexpr uint8_t FirstFourByteLead = 0xF0;
constexpr uint8_t LastFourByteLead = 0xF4; // beyond it lies more than U+10FFFF
constexpr uint8_t LowestContinuation = 0x80;
constexpr uint8_t HighestContinuation = 0xBF;

// The xterm modifier parameter is 1 plus these bits.
constexpr uint16_t ShiftBit = 1;
constexpr uint16_t AltBit = 2;
constexpr uint16_t CtrlBit = 4;
constexpr uint16_t MetaBit = 8;

enum class Key : uint8_t {
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, BackTab, None,
};

enum Modifier : uint8_t { Plain, Shifted, Controlled, Alternate, ModifierCount };

// The PC's scan codes of each key, plain and with Shift, Ctrl and Alt.
struct ScanCodes {
    uint8_t code[ModifierCount];
};

constexpr std::array<ScanCodes, static_cast<std::size_t>(Key::None)> PcScanCodes = {{
    {{0x48, 0x48, 0x8D, 0x98}}, // Up
    {{0x50, 0x50, 0x91, 0xA0}}, // Down
    {{0x4B, 0x4B, 0x73, 0x9B}}, // Left
    {{0x4D, 0x4D, 0x74, 0x9D}}, // Right
    {{0x47, 0x47, 0x77, 0x97}}, // Home
    {{0x4F, 0x4F, 0x75, 0x9F}}, // End
    {{0x49, 0x49, 0x84, 0x99}}, // Page Up
    {{0x51, 0x51, 0x76, 0xA1}}, // Page Down
    {{0x52, 0x52, 0x92, 0xA2}}, // Insert
    {{0x53, 0x53, 0x93, 0xA3}}, // Delete
    {{0x3B, 0x54, 0x5E, 0x68}}, // F1
    {{0x3C, 0x55, 0x5F, 0x69}}, // F2
    {{0x3D, 0x56, 0x60, 0x6A}}, // F3
    {{0x3E, 0x57, 0x61, 0x6B}}, // F4
    {{0x3F, 0x58, 0x62, 0x6C}}, // F5
    {{0x40, 0x59, 0x63, 0x6D}}, // F6
    {{0x41, 0x5A, 0x64, 0x6E}}, // F7
    {{0x42, 0x5B, 0x65, 0x6F}}, // F8
    {{0x43, 0x5C, 0x66, 0x70}}, // F9
    {{0x44, 0x5D, 0x67, 0x71}}, // F10
    {{0x85, 0x87, 0x89, 0x8B}}, // F11
    {{0x86, 0x88, 0x8A, 0x8C}}, // F12
    {{0x0F, 0x0F, 0x0F, 0x0F}}, // Shift-Tab
}};

Modifier FromXtermModifier(uint16_t parameter)
{
    if (parameter <= 1)
        return Plain;
    const uint16_t bits = static_cast<uint16_t>(parameter - 1);
    if ((bits & CtrlBit) != 0)
        return Controlled;
    if ((bits & (AltBit | MetaBit)) != 0)
        return Alternate;
    if ((bits & ShiftBit) != 0)
        return Shifted;
    return Plain;
}

// Keys named by a letter: CSI or SS3 followed by it.
Key LetterKey(uint8_t letter)
{
    switch (letter) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    case 'Z': return Key::BackTab;
    default: return Key::None;
    }
}

// Keys named by a number: CSI, the number, "~" (VT220, xterm and rxvt).
Key TildeKey(uint16_t number)
{
    switch (number) {
    case 1: case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4: case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: return Key::F1;
    case 12: return Key::F2;
    case 13: return Key::F3;
    case 14: return Key::F4;
    case 15: return Key::F5;
    case 17: return Key::F6;
    case 18: return Key::F7;
    case 19: return Key::F8;
    case 20: return Key::F9;
    case 21: return Key::F10;
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: return Key::None;
    }
}

// The keypad in application mode (SS3 and a letter) gives its characters.
int KeypadCharacter(uint8_t letter)
{
    if (letter >= 'p' && letter <= 'y')
        return '0' + (letter - 'p');
    switch (letter) {
    case 'M': return Cr;
    case 'j': return '*';
    case 'k': return '+';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return -1;
    }
}

std::size_t Extended(Key key, Modifier modifier, uint8_t codes[KeyDecoder::MaxCodes])
{
    if (key == Key::None)
        return 0;
    codes[0] = ExtendedKeyPrefix;
    codes[1] = PcScanCodes[static_cast<std::size_t>(key)].code[modifier];
    return 2;
}

bool IsContinuation(uint8_t byte) { return (byte & ContinuationMask) == ContinuationBits; }

} // namespace

std::size_t KeyDecoder::Feed(uint8_t byte, uint8_t codes[MaxCodes])
{
    switch (state_) {
    case State::Ground:
        return Ground(byte, codes);
    case State::Escape:
        if (byte == Esc) {
            codes[0] = Esc;
            return 1;
        }
        if (byte == CsiIntroducer) {
            StartSequence();
            state_ = State::Csi;
            return 0;
        }
        if (byte == Ss3Introducer) {
            StartSequence();
            state_ = State::Ss3;
            return 0;
        }
        state_ = State::Ground;
        // Alt with Ctrl-@ is Ctrl-@.
        if (byte == Nul)
            return Ground(byte, codes);
        if (byte < FirstNonControl) {
            // Esc, then a control key such as Enter.
            codes[0] = Esc;
            codes[1] = byte;
            return 2;
        }
        // Alt with a character: the PC would give a scan code of its own;
        // the character is not given alone.
        if (byte < FirstNonAscii)
            return 0;
        return Ground(byte, codes);
    case State::Csi:
        return CsiByte(byte, codes);
    case State::LinuxFunction:
        // The Linux console's F1 to F5: ESC [ [ A to E.
        state_ = State::Ground;
        if (byte >= 'A' && byte <= 'E')
            return Extended(static_cast<Key>(static_cast<uint8_t>(Key::F1) + (byte - 'A')), Plain, codes);
        return byte == Esc ? Ground(byte, codes) : 0;
    case State::Ss3:
        return Ss3Byte(byte, codes);
    case State::Utf8:
        return Utf8Byte(byte, codes);
    }
    return 0;
}

std::size_t KeyDecoder::End(uint8_t codes[MaxCodes])
{
    const State state = state_;
    state_ = State::Ground;
    if (state != State::Escape)
        return 0;
    codes[0] = Esc;
    return 1;
}

void KeyDecoder::StartSequence()
{
    parameters_[0] = 0;
    parameters_[1] = 0;
    parameterCount_ = 0;
    spoiled_ = false;
}

std::size_t KeyDecoder::Ground(uint8_t byte, uint8_t codes[MaxCodes])
{
    if (byte == Esc) {
        state_ = State::Escape;
        return 0;
    }
    if (byte == Nul) {
        // Ctrl-@: on the PC an extended key, 0 and scan code 3. A lone 0
        // would make the next key read as a scan code.
        codes[0] = ExtendedKeyPrefix;
        codes[1] = CtrlAtScanCode;
        return 2;
    }
    if (byte < FirstNonAscii) {
        // The terminal's Backspace sends DEL; the PC's gives BS.
        codes[0] = byte == Del ? Bs : byte;
        return 1;
    }
    if (eightBit_ != nullptr) {
        const int code = eightBit_(byte);
        if (code < 0)
            return 0;
        codes[0] = static_cast<uint8_t>(code);
        return 1;
    }
    return StartUtf8(byte);
}

std::size_t KeyDecoder::CsiByte(uint8_t byte, uint8_t codes[MaxCodes])
{
    if (byte == Esc) {
        // A new sequence begins; the unfinished one is dropped.
        state_ = State::Escape;
        return 0;
    }
    if (byte < FirstNonControl || byte >= Del) {
        // Not part of any sequence: the sequence is dropped and the byte
        // counts on its own.
        state_ = State::Ground;
        return Ground(byte, codes);
    }
    if (byte == LinuxFunctionIntroducer && parameterCount_ == 0 && !spoiled_) {
        state_ = State::LinuxFunction;
        return 0;
    }
    if (byte >= '0' && byte <= '9') {
        if (parameterCount_ == 0)
            parameterCount_ = 1;
        uint16_t& parameter = parameters_[parameterCount_ - 1];
        parameter = static_cast<uint16_t>(parameter * 10 + (byte - '0'));
        if (parameter > ParameterLimit) {
            spoiled_ = true;
            parameter = 0;
        }
        return 0;
    }
    if (byte == ParameterSeparator) {
        if (parameterCount_ == 0)
            parameterCount_ = 1;
        if (parameterCount_ == MaxParameters)
            spoiled_ = true;
        else
            ++parameterCount_;
        return 0;
    }
    if ((byte >= FirstParameterByte && byte <= LastParameterByte) ||
        (byte >= FirstIntermediateByte && byte <= LastIntermediateByte)) {
        // Private markers (< = > ?) and intermediates: no key has them.
        spoiled_ = true;
        return 0;
    }
    state_ = State::Ground;
    if (spoiled_ || byte < FirstFinalByte || byte > LastFinalByte)
        return 0;
    return FinishCsi(byte, codes);
}

std::size_t KeyDecoder::FinishCsi(uint8_t final, uint8_t codes[MaxCodes]) const
{
    const uint16_t first = parameterCount_ >= 1 ? parameters_[0] : 0;
    const Modifier modifier = FromXtermModifier(parameterCount_ >= 2 ? parameters_[1] : 1);
    if (final == '~')
        return Extended(TildeKey(first), modifier, codes);
    // A letter key carries no number but, with a modifier, a first 1.
    if (first > 1)
        return 0;
    return Extended(LetterKey(final), modifier, codes);
}

std::size_t KeyDecoder::Ss3Byte(uint8_t byte, uint8_t codes[MaxCodes])
{
    if (byte == Esc) {
        state_ = State::Escape;
        return 0;
    }
    // Some terminals put the modifier between SS3 and the letter.
    if (byte >= '0' && byte <= '9' && parameters_[0] < ParameterLimit) {
        parameters_[0] = static_cast<uint16_t>(parameters_[0] * 10 + (byte - '0'));
        return 0;
    }
    state_ = State::Ground;
    if (byte < FirstNonControl || byte >= Del)
        return Ground(byte, codes);
    const Modifier modifier = FromXtermModifier(parameters_[0]);
    if (const int character = KeypadCharacter(byte); character >= 0 && modifier == Plain) {
        codes[0] = static_cast<uint8_t>(character);
        return 1;
    }
    return Extended(LetterKey(byte), modifier, codes);
}

std::size_t KeyDecoder::StartUtf8(uint8_t lead)
{
    secondLow_ = LowestContinuation;
    secondHigh_ = HighestContinuation;
    if (lead >= FirstTwoByteLead && lead < FirstThreeByteLead) {
        continuationsDue_ = 1;
        codePoint_ = lead & 0x1F;
    } else if (lead >= FirstThreeByteLead && lead < FirstFourByteLead) {
        continuationsDue_ = 2;
        codePoint_ = lead & 0x0F;
        if (lead == 0xE0)
            secondLow_ = 0xA0; // below: an overlong form
        if (lead == 0xED)
            secondHigh_ = 0x9F; // above: a surrogate
    } else if (lead >= FirstFourByteLead && lead <= LastFourByteLead) {
        continuationsDue_ = 3;
        codePoint_ = lead & 0x07;
        if (lead == 0xF0)
            secondLow_ = 0x90;
        if (lead == LastFourByteLead)
            secondHigh_ = 0x8F;
    } else {
        // A stray continuation byte or a lead no valid text has.
        return 0;
    }
    firstContinuation_ = true;
    state_ = State::Utf8;
    return 0;
}

std::size_t KeyDecoder::Utf8Byte(uint8_t byte, uint8_t codes[MaxCodes])
{
    const uint8_t low = firstContinuation_ ? secondLow_ : LowestContinuation;
    const uint8_t high = firstContinuation_ ? secondHigh_ : HighestContinuation;
    if (!IsContinuation(byte) || byte < low || byte > high) {
        // The character so far is dropped; the byte starts afresh.
        state_ = State::Ground;
        return IsContinuation(byte) ? 0 : Ground(byte, codes);
    }
    firstContinuation_ = false;
    codePoint_ = codePoint_ << 6 | (byte & ContinuationPayload);
    if (--continuationsDue_ > 0)
        return 0;
    state_ = State::Ground;
    const int code = Cp437FromUnicode(codePoint_);
    if (code < 0)
        return 0;
    codes[0] = static_cast<uint8_t>(code);
    return 1;
}
