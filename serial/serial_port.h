#pragma once
// The serial driver: one UART at a standard COM address, interrupt-driven
// receive into a ring, polled transmit with CTS and XON/XOFF flow control.
#include <stdint.h>

#include "platform/hardware.h"

constexpr uint16_t RxRingSize = 1024;
constexpr uint16_t SendTimeoutTicks = 2160;
// ClosePort waits at most this many tick changes (about two seconds, a
// full FIFO at 110 bps) for the transmitter to send its last bytes.
constexpr uint16_t CloseDrainTicks = 36;

extern constinit bool PortOpen;
extern constinit uint16_t PortBase;
extern constinit uint16_t PortVector;
extern constinit uint16_t PortIrqMask;
extern constinit uint16_t PicBase;
extern constinit uint16_t OnSlavePic;
extern constinit FarPointer SavedVector;
extern constinit volatile uint8_t RxRing[RxRingSize];
extern constinit volatile uint16_t RxHead;
extern constinit volatile uint16_t RxTail;
extern constinit bool CtsFlow;
extern constinit bool XonXoff;
extern constinit volatile bool XoffHeld;

void OpenPort(int16_t port);
void ClosePort();
void SetFifo(int16_t triggerLevel);
void SetBaud(int32_t rate);
void SetLineFormat(int16_t dataBits, int16_t parity, int16_t stopBits);
void SetLineParams(int32_t rate, int16_t dataBits, int16_t parity, int16_t stopBits);

// Waits until the transmitter has sent every byte written to it (LSR
// TEMT), at most CloseDrainTicks tick changes, and no longer once the
// carrier is gone. Turning the FIFO off would drop those bytes.
void WaitTransmitterEmpty();

// With no port open these touch no I/O port: CharReady is false, ReadChar
// gives 255, CarrierDetect is true (so a door with a caller's rate but no
// port ends normally), SendChar drops the byte and WaitChar gives -1 at once.
bool CharReady();
// The next received byte; 255 when none is waiting.
uint8_t ReadChar();
bool CarrierDetect();
// Sends one byte with CTS and XON/XOFF flow control; drops it after 2160
// tick changes without CTS or an empty transmitter.
void SendChar(uint8_t ch);
// What WaitChar gives when no byte came in time.
constexpr int16_t NoCharacter = -1;
// The byte received (0..255), or NoCharacter after 18 x seconds tick
// changes. A lost carrier ends the program instead of returning.
int16_t WaitChar(int16_t seconds);
