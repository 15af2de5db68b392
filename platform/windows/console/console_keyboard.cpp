#include "platform/windows/console/console_keyboard.h"

#include "platform/windows/api/windows_api.h"

#include "base/control_codes.h"
#include "platform/virtual_pc/sysop/cp437.h"
#include "platform/windows/console/control_events.h"
#include "platform/windows/links/pipe_reader.h"

namespace {

constexpr uint8_t FirstNonAscii = 0x80;

KeyboardSource source = KeyboardSource::None;
HANDLE input = INVALID_HANDLE_VALUE;
DWORD modeBefore = 0;
// An extended key's scan code, given after its 0.
int pendingScanCode = -1;
// Standard input's bytes, when they are the keys.
std::unique_ptr<PipeReader> inputReader;
bool lastWasCr = false;

// The PC BIOS's scan code for a key that has no character, from the
// console's: the keyboard's own make codes, which the BIOS keeps except for
// F11 and F12. Shift, Ctrl, Alt and the lock keys alone give nothing.
int ExtendedScanCode(const KEY_EVENT_RECORD& key)
{
    constexpr WORD F11MakeCode = 0x57, F12MakeCode = 0x58;
    constexpr int F11BiosCode = 0x85, F12BiosCode = 0x86;
    switch (key.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return -1;
    }
    switch (key.wVirtualScanCode) {
    case F11MakeCode:
        return F11BiosCode;
    case F12MakeCode:
        return F12BiosCode;
    }
    return key.wVirtualScanCode == 0 ? -1 : key.wVirtualScanCode;
}

KeyboardRead ReadConsoleKey(uint8_t& key)
{
    const HANDLE waits[] = {input, ControlEvent()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
        return KeyboardRead::Again;
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read))
        return KeyboardRead::EndOfInput;
    if (read == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
        return KeyboardRead::Again;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    const WCHAR character = event.uChar.UnicodeChar;
    if (character == 0) {
        pendingScanCode = ExtendedScanCode(event);
        if (pendingScanCode < 0)
            return KeyboardRead::Again;
        key = 0;
        return KeyboardRead::Key;
    }
    if (character < FirstNonAscii) {
        key = static_cast<uint8_t>(character);
        return KeyboardRead::Key;
    }
    const int code = Cp437FromUnicode(character);
    if (code < 0)
        return KeyboardRead::Again;
    key = static_cast<uint8_t>(code);
    return KeyboardRead::Key;
}

// As a DOS redirection gives them, but a line may end in a lone LF (as
// Linux writes it) or in CR LF (as Windows does), and DEL is a backspace.
KeyboardRead ReadInputByte(uint8_t& key)
{
    inputReader->ReadFromNowOn();
    if (inputReader->Take(&key, 1) == 0) {
        if (inputReader->Ended())
            return KeyboardRead::EndOfInput;
        const HANDLE waits[] = {inputReader->Event(), ControlEvent()};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        return KeyboardRead::Again;
    }
    const bool afterCr = lastWasCr;
    lastWasCr = key == Cr;
    if (key == Lf) {
        if (afterCr)
            return KeyboardRead::Again;
        key = Cr;
    } else if (key == Del) {
        key = Bs;
    }
    return KeyboardRead::Key;
}

} // namespace

void KeyboardChooseSource(bool inputIsFree)
{
    input = GetStdHandle(STD_INPUT_HANDLE);
    source = KeyboardSource::None;
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return;
    if (GetConsoleMode(input, &modeBefore)) {
        source = KeyboardSource::Console;
        // Keys only; Ctrl-C stays a control event.
        SetConsoleMode(input, ENABLE_PROCESSED_INPUT);
        return;
    }
    if (!inputIsFree)
        return;
    source = KeyboardSource::Input;
    // Standard input is read from the first key the door asks for on, not
    // before: what a BBS or a script has written there waits in the pipe
    // until the door waits for it. The thread is made now, at the start, so
    // that none is being made when a Ctrl-C comes.
    inputReader = std::make_unique<PipeReader>(input, false);
}

bool KeyboardPresent() { return source != KeyboardSource::None; }

void KeyboardRestore()
{
    if (source == KeyboardSource::Console)
        SetConsoleMode(input, modeBefore);
}

bool KeyboardKeyWaiting(uint8_t& key)
{
    if (pendingScanCode >= 0) {
        key = static_cast<uint8_t>(pendingScanCode);
        pendingScanCode = -1;
        return true;
    }
    if (!BreakPending())
        return false;
    key = CtrlC;
    return true;
}

KeyboardRead KeyboardReadOn(uint8_t& key)
{
    switch (source) {
    case KeyboardSource::Console:
        return ReadConsoleKey(key);
    case KeyboardSource::Input:
        return ReadInputByte(key);
    case KeyboardSource::None:
        break;
    }
    return KeyboardRead::EndOfInput;
}

bool KeyboardTakeBreak() { return TakeBreak(); }
