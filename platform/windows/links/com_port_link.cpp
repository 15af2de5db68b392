// A Windows COM port as the caller's line: the UART's rate, frame, DTR and
// RTS go to the port, its carrier (RLSD) and CTS come back. The name is
// that of the port (COM3, or \\.\COM10).

#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/os/link_kinds.h"
#include "platform/uart_registers.h"
#include "platform/windows/links/handle_link.h"
#include "platform/windows/links/windows_errors.h"

namespace {

// A read ends as soon as a byte is there, or empty after this long, when
// the next one starts: the read is always under way, its event the wait.
constexpr DWORD ReadTimeoutMilliseconds = 100;

class ComPortLink : public HandleLink {
public:
    explicit ComPortLink(HANDLE port) : HandleLink(port, Ownership::OwnHandle) {}

    void SetModemControl(bool dtr, bool rts) override
    {
        dtr_ = dtr;
        rts_ = rts;
        EscapeCommFunction(handle(), dtr ? SETDTR : CLRDTR);
        EscapeCommFunction(handle(), rts ? SETRTS : CLRRTS);
    }

    void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl) override
    {
        DCB settings{};
        settings.DCBlength = sizeof settings;
        if (!GetCommState(handle(), &settings))
            return;
        settings.BaudRate = bitsPerSecond;
        settings.ByteSize = static_cast<BYTE>(Uart::LcrShortestWord + (lineControl & Uart::LcrWordLengthMask));
        settings.StopBits = !(lineControl & Uart::LcrTwoStopBits) ? ONESTOPBIT
                            : settings.ByteSize == Uart::LcrShortestWord ? ONE5STOPBITS
                                                                         : TWOSTOPBITS;
        settings.fParity = (lineControl & Uart::LcrParityEnable) != 0;
        settings.Parity = Parity(lineControl);
        settings.fBinary = TRUE;
        // The door's driver does its own flow control, as on a PC's UART.
        settings.fOutxCtsFlow = FALSE;
        settings.fOutxDsrFlow = FALSE;
        settings.fOutX = FALSE;
        settings.fInX = FALSE;
        settings.fDtrControl = dtr_ ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        settings.fRtsControl = rts_ ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
        SetCommState(handle(), &settings);
    }

protected:
    bool ModemCarrier() override { return ModemStatus() & MS_RLSD_ON; }
    bool ModemClearToSend() override { return ModemStatus() & MS_CTS_ON; }
    bool EmptyReadEndsLine() const override { return false; }

private:
    static BYTE Parity(uint8_t lineControl)
    {
        if (!(lineControl & Uart::LcrParityEnable))
            return NOPARITY;
        const bool even = lineControl & Uart::LcrEvenParity;
        if (lineControl & Uart::LcrStickParity)
            return even ? SPACEPARITY : MARKPARITY;
        return even ? EVENPARITY : ODDPARITY;
    }

    DWORD ModemStatus()
    {
        DWORD status = 0;
        GetCommModemStatus(handle(), &status);
        return status;
    }

    bool dtr_ = false;
    bool rts_ = false;
};

std::wstring DevicePath(const std::string& device)
{
    std::wstring path(device.begin(), device.end());
    // COM10 and up are reached only through the device name space.
    if (path.rfind(L"\\\\.\\", 0) != 0)
        path = L"\\\\.\\" + path;
    return path;
}

} // namespace

std::unique_ptr<Link> OpenTtyLink(const std::string& device, std::string& error)
{
    const HANDLE port = CreateFileW(DevicePath(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        error = "cannot open " + device + ": " + WindowsErrorText(GetLastError());
        return nullptr;
    }
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = ReadTimeoutMilliseconds;
    SetCommTimeouts(port, &timeouts);
    return std::make_unique<ComPortLink>(port);
}

std::unique_ptr<Link> OpenPtyLink(int, std::string& error, GiveUpWaiting)
{
    error = "Windows has no pseudo-terminals; use a COM port (tty:COM3), a socket or stdio";
    return nullptr;
}
