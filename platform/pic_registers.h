#pragma once
// Register map of the two cascaded 8259 interrupt controllers of the PC.
// The driver and the host's controller model both use it.
#include <stdint.h>

namespace Pic {

constexpr uint16_t MasterCommand = 0x20; // write: ICW1, OCW2, OCW3; read: IRR or ISR
constexpr uint16_t SlaveCommand = 0xA0;
constexpr uint16_t MaskOffset = 1;       // the mask register (OCW1) follows the command port
constexpr uint16_t MasterMask = MasterCommand + MaskOffset; // read/write
constexpr uint16_t SlaveMask = SlaveCommand + MaskOffset;   // read/write

// Command port writes: bit 4 set is ICW1, else bit 3 set is OCW3, else OCW2.
constexpr uint8_t Icw1Select = 0x10;
constexpr uint8_t Icw1NeedsIcw4 = 0x01;
constexpr uint8_t Icw1Single = 0x02;
constexpr uint8_t Ocw3Select = 0x08;
constexpr uint8_t Ocw3ReadRegister = 0x02;
constexpr uint8_t Ocw3ReadInService = 0x01;
constexpr uint8_t Ocw2EndOfInterrupt = 0x20;
constexpr uint8_t Ocw2Specific = 0x40;
constexpr uint8_t Ocw2LevelMask = 0x07;

// End of interrupt for the highest-priority IRQ in service.
constexpr uint8_t NonSpecificEoi = Ocw2EndOfInterrupt;

constexpr uint8_t IrqsPerController = 8;
constexpr uint8_t LastMasterIrq = 7;
constexpr uint8_t LastIrq = 15;
constexpr uint8_t CascadeIrq = 2; // the slave's output enters the master here

// Vectors as the PC's BIOS programs them.
constexpr uint8_t MasterVectorBase = 0x08;
constexpr uint8_t SlaveVectorBase = 0x70;

} // namespace Pic
