// The text screen: cells straight in video memory (B800:0000, or B000:0000
// in the monochrome mode 7), the cursor and the bell through the BIOS
// (INT 10h).
#include "platform/video.h"

#include "base/control_codes.h"
#include "platform/dos/dos_services.h"
#include "platform/hardware.h"

namespace {

constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint8_t SetCursorShape = 0x01;
constexpr uint8_t SetCursorPosition = 0x02;
constexpr uint8_t ReadCursor = 0x03;
constexpr uint8_t TeletypeOutput = 0x0E;
constexpr uint8_t GetVideoMode = 0x0F;
constexpr uint8_t DisplayPage = 0;
constexpr uint8_t MonochromeMode = 7;
constexpr uint16_t ColourMemory = 0xB800;
constexpr uint16_t MonochromeMemory = 0xB000;

// The CGA's status port: bit 0 set while the display is in a retrace.
constexpr uint16_t CgaStatus = 0x3DA;
constexpr uint8_t CgaRetrace = 0x01;

constinit uint16_t videoSegment = 0;
constinit bool retraceWait = false;

struct BiosRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};

BiosRegisters VideoBios(BiosRegisters in)
{
    // Some BIOSes do not keep BP across INT 10h.
    asm volatile("pushl %%ebp\n\t"
                 "int %[video]\n\t"
                 "popl %%ebp"
                 : "+a"(in.ax), "+b"(in.bx), "+c"(in.cx), "+d"(in.dx)
                 : [video] "i"(VideoInterrupt)
                 : "memory", "esi", "edi");
    return in;
}

uint16_t Function(uint8_t function) { return static_cast<uint16_t>(function << 8); }

uint16_t Segment()
{
    if (videoSegment == 0) {
        const BiosRegisters mode = VideoBios({Function(GetVideoMode), 0, 0, 0});
        videoSegment = static_cast<uint8_t>(mode.ax) == MonochromeMode ? MonochromeMemory : ColourMemory;
    }
    return videoSegment;
}

uint16_t CellOffset(uint16_t index) { return static_cast<uint16_t>(index * 2); }

// Waits for the start of a retrace, when the CGA can take a write without
// snow on the screen.
void WaitForRetrace()
{
    if (!retraceWait || Segment() != ColourMemory)
        return;
    while ((PortRead(CgaStatus) & CgaRetrace) != 0) {
    }
    while ((PortRead(CgaStatus) & CgaRetrace) == 0) {
    }
}

} // namespace

uint16_t VideoReadCell(uint16_t index)
{
    if (index >= ScreenCells)
        return 0;
    WaitForRetrace();
    return Dos::FarReadWord(Segment(), CellOffset(index));
}

void VideoWriteCell(uint16_t index, uint16_t cell)
{
    if (index >= ScreenCells)
        return;
    WaitForRetrace();
    Dos::FarWriteWord(Segment(), CellOffset(index), cell);
}

// Video memory is as near as any memory here: a run is stored cell by cell.
void VideoWriteText(uint16_t index, const uint8_t* chars, uint16_t count, uint8_t attribute)
{
    if (index > ScreenCells || count > ScreenCells - index)
        return;
    for (uint16_t i = 0; i < count; ++i)
        VideoWriteCell(static_cast<uint16_t>(index + i), MakeCell(chars[i], attribute));
}

void VideoFillCells(uint16_t index, uint16_t cell, uint16_t count)
{
    if (index > ScreenCells || count > ScreenCells - index)
        return;
    for (uint16_t i = 0; i < count; ++i)
        VideoWriteCell(static_cast<uint16_t>(index + i), cell);
}

void VideoCopyCells(uint16_t from, uint16_t to, uint16_t count)
{
    if (from >= ScreenCells || to >= ScreenCells || count > ScreenCells - from || count > ScreenCells - to)
        return;
    const uint16_t segment = Segment();
    if (to < from) {
        for (uint16_t i = 0; i < count; ++i)
            Dos::FarWriteWord(segment, CellOffset(to + i), Dos::FarReadWord(segment, CellOffset(from + i)));
        return;
    }
    for (uint16_t i = count; i > 0; --i)
        Dos::FarWriteWord(segment, CellOffset(to + i - 1), Dos::FarReadWord(segment, CellOffset(from + i - 1)));
}

void VideoSetCursor(uint8_t column, uint8_t row)
{
    VideoBios({Function(SetCursorPosition), DisplayPage << 8, 0, static_cast<uint16_t>((row << 8) | column)});
}

void VideoGetCursor(uint8_t& column, uint8_t& row)
{
    const BiosRegisters cursor = VideoBios({Function(ReadCursor), DisplayPage << 8, 0, 0});
    column = static_cast<uint8_t>(cursor.dx);
    row = static_cast<uint8_t>(cursor.dx >> 8);
}

uint16_t VideoGetCursorShape() { return VideoBios({Function(ReadCursor), DisplayPage << 8, 0, 0}).cx; }

void VideoSetCursorShape(uint16_t shape) { VideoBios({Function(SetCursorShape), 0, shape, 0}); }

void VideoSetRetraceWait(bool wait) { retraceWait = wait; }

// The BIOS's teletype output sounds a bell and leaves the cursor where it is.
void SoundBell() { VideoBios({static_cast<uint16_t>(Function(TeletypeOutput) | Bel), DisplayPage << 8, 0, 0}); }
