/*
 * Turns level changes on the IRQ lines into interrupt vectors for the processor. A rising input
 * latches a request, PendingIrq weighs requests against the mask and the inputs in service, and
 * Acknowledge moves the winner into service, where it blocks lower priorities until an
 * end-of-interrupt command. The slave's output is itself an input of the master, so a change to
 * the slave made through the pair is followed by UpdateCascade.
 */
#include "platform/virtual_pc/pc/pic_model.h"

#include "platform/pic_registers.h"

namespace {

constexpr uint8_t Bit(uint8_t irq) { return static_cast<uint8_t>(1u << irq); }

// The masks the BIOS leaves: timer, keyboard, cascade and floppy on the
// master; the slave fully masked.
constexpr uint8_t BiosMasterMask = 0xB8;
constexpr uint8_t BiosSlaveMask = 0xFF;

// The low three bits of a vector carry the IRQ number, so a base is a multiple of 8: writing 0x0D
// sets 0x08.
constexpr uint8_t VectorBaseBits = 0xF8;
constexpr uint8_t SpuriousIrq = 7;

} // namespace

Pic8259::Pic8259(uint8_t vectorBase, uint8_t mask) : vectorBase_(vectorBase), mask_(mask) {}

void Pic8259::SetInput(uint8_t irq, bool level)
{
    const uint8_t bit = Bit(irq);
    const bool wasHigh = (inputLevels_ & bit) != 0;
    // Only a rise counts. A line that stays high after its acknowledge asks for nothing more until
    // it has fallen, and a fall does not withdraw a latched request.
    if (level && !wasHigh)
        request_ |= bit;
    if (level)
        inputLevels_ |= bit;
    else
        inputLevels_ &= static_cast<uint8_t>(~bit);
}

uint8_t Pic8259::ReadCommand() const { return readInService_ ? inService_ : request_; }

uint8_t Pic8259::ReadData() const { return mask_; }

void Pic8259::WriteCommand(uint8_t value)
{
    // Tested before OCW3, because an ICW1 may also have the OCW3 select bit set, as its
    // level-trigger bit.
    if ((value & Pic::Icw1Select) != 0) {
        // Initialization resets the masks, requests and priorities; the
        // vector base and the cascade mode follow on the data port.
        mask_ = 0;
        inService_ = 0;
        request_ = 0;
        readInService_ = false;
        singleMode_ = (value & Pic::Icw1Single) != 0;
        needsMode_ = (value & Pic::Icw1NeedsIcw4) != 0;
        initStep_ = InitStep::VectorBase;
        return;
    }
    if ((value & Pic::Ocw3Select) != 0) {
        if ((value & Pic::Ocw3ReadRegister) != 0)
            readInService_ = (value & Pic::Ocw3ReadInService) != 0;
        return;
    }
    if ((value & Pic::Ocw2EndOfInterrupt) != 0)
        EndOfInterrupt(value);
}

void Pic8259::EndOfInterrupt(uint8_t command)
{
    // A specific command names its input: 0x62 ends IRQ 2 whatever else is in service.
    if ((command & Pic::Ocw2Specific) != 0) {
        inService_ &= static_cast<uint8_t>(~Bit(command & Pic::Ocw2LevelMask));
        return;
    }
    // Otherwise the highest priority in service ends. That is the one accepted last, since only a
    // higher priority can interrupt another: with 2 and 5 in service, 2 goes first.
    for (uint8_t irq = 0; irq < Pic::IrqsPerController; ++irq) {
        if ((inService_ & Bit(irq)) != 0) {
            inService_ &= static_cast<uint8_t>(~Bit(irq));
            return;
        }
    }
}

void Pic8259::WriteData(uint8_t value)
{
    switch (initStep_) {
    case InitStep::Ready:
        mask_ = value;
        return;
    case InitStep::VectorBase:
        vectorBase_ = value & VectorBaseBits;
        // An ICW1 of 0x11 asks for all three steps, so the fourth data write is the first to set
        // the mask.
        initStep_ = singleMode_ ? (needsMode_ ? InitStep::Mode : InitStep::Ready) : InitStep::Cascade;
        return;
    case InitStep::Cascade:
        initStep_ = needsMode_ ? InitStep::Mode : InitStep::Ready;
        return;
    case InitStep::Mode:
        initStep_ = InitStep::Ready;
        return;
    }
}

std::optional<uint8_t> Pic8259::PendingIrq() const
{
    for (uint8_t irq = 0; irq < Pic::IrqsPerController; ++irq) {
        const uint8_t bit = Bit(irq);
        // Tested before the request, so an input in service also holds back its own next request.
        // With 4 in service, a request on 3 gets through, but 4 and 5 wait.
        if ((inService_ & bit) != 0)
            return std::nullopt;
        if ((request_ & bit) != 0 && (mask_ & bit) == 0)
            return irq;
    }
    return std::nullopt;
}

uint8_t Pic8259::Acknowledge(uint8_t irq)
{
    const uint8_t bit = Bit(irq);
    request_ &= static_cast<uint8_t>(~bit);
    inService_ |= bit;
    return static_cast<uint8_t>(vectorBase_ + irq);
}

uint8_t Pic8259::SpuriousVector() const { return static_cast<uint8_t>(vectorBase_ + SpuriousIrq); }

InterruptControllers::InterruptControllers()
    : master_(Pic::MasterVectorBase, BiosMasterMask), slave_(Pic::SlaveVectorBase, BiosSlaveMask)
{
}

void InterruptControllers::UpdateCascade() { master_.SetInput(Pic::CascadeIrq, slave_.Output()); }

void InterruptControllers::SetIrqLine(uint8_t irq, bool level)
{
    if (irq < Pic::IrqsPerController) {
        master_.SetInput(irq, level);
        return;
    }
    slave_.SetInput(static_cast<uint8_t>(irq - Pic::IrqsPerController), level);
    UpdateCascade();
}

uint8_t InterruptControllers::Read(uint16_t port) const
{
    switch (port) {
    case Pic::MasterCommand:
        return master_.ReadCommand();
    case Pic::MasterMask:
        return master_.ReadData();
    case Pic::SlaveCommand:
        return slave_.ReadCommand();
    case Pic::SlaveMask:
        return slave_.ReadData();
    default:
        return 0;
    }
}

void InterruptControllers::Write(uint16_t port, uint8_t value)
{
    switch (port) {
    case Pic::MasterCommand:
        master_.WriteCommand(value);
        return;
    case Pic::MasterMask:
        master_.WriteData(value);
        return;
    case Pic::SlaveCommand:
        slave_.WriteCommand(value);
        UpdateCascade();
        return;
    case Pic::SlaveMask:
        slave_.WriteData(value);
        UpdateCascade();
        return;
    default:
        return;
    }
}

std::optional<InterruptControllers::Delivery> InterruptControllers::Acknowledge()
{
    const std::optional<uint8_t> masterIrq = master_.PendingIrq();
    if (!masterIrq)
        return std::nullopt;
    if (*masterIrq != Pic::CascadeIrq) {
        return Delivery{*masterIrq, master_.Acknowledge(*masterIrq)};
    }
    const std::optional<uint8_t> slaveIrq = slave_.PendingIrq();
    // IRQ 2 goes into service on the master even for a spurious slave interrupt, so the master
    // needs its own end-of-interrupt command.
    master_.Acknowledge(Pic::CascadeIrq);
    // The master's latched request outlives the slave's output, for instance when the program
    // masks the slave's input in between.
    if (!slaveIrq) {
        return Delivery{static_cast<uint8_t>(Pic::IrqsPerController + SpuriousIrq), slave_.SpuriousVector()};
    }
    const uint8_t vector = slave_.Acknowledge(*slaveIrq);
    // The slave's output falls here, as the input now in service blocks itself and those below.
    // Without that fall, its next rise would be no edge for the master, and a waiting slave
    // request would be lost to it.
    UpdateCascade();
    return Delivery{static_cast<uint8_t>(Pic::IrqsPerController + *slaveIrq), vector};
}
