#pragma once
// Two cascaded 8259A interrupt controllers as the PC wires them: the slave's
// output enters the master's IRQ 2. Edge-triggered requests, fixed priority
// (IRQ 0 highest), mask, in-service and end-of-interrupt commands.
#include <cstdint>
#include <optional>

// One 8259A.
class Pic8259 {
public:
    Pic8259(uint8_t vectorBase, uint8_t mask);

    // The level of input `irq` (0..7); a rise latches a request.
    void SetInput(uint8_t irq, bool level);

    uint8_t ReadCommand() const; // IRR, or ISR after OCW3 asked for it
    uint8_t ReadData() const;    // the mask register
    void WriteCommand(uint8_t value);
    void WriteData(uint8_t value);

    // The input that would be acknowledged now: requested, unmasked and of
    // higher priority than every input in service.
    std::optional<uint8_t> PendingIrq() const;
    bool Output() const { return PendingIrq().has_value(); }
    // Moves `irq` from requested to in service; gives its vector.
    uint8_t Acknowledge(uint8_t irq);
    // The vector an acknowledge gets when the request went away before it
    // (the IRQ 7 vector, with nothing put in service).
    uint8_t SpuriousVector() const;

    uint8_t RequestRegister() const { return request_; }
    uint8_t InServiceRegister() const { return inService_; }

private:
    enum class InitStep : uint8_t { Ready, VectorBase, Cascade, Mode };

    void EndOfInterrupt(uint8_t command);

    uint8_t vectorBase_;
    uint8_t mask_;
    uint8_t request_ = 0;
    uint8_t inService_ = 0;
    uint8_t inputLevels_ = 0;
    bool readInService_ = false;
    bool singleMode_ = false;
    bool needsMode_ = false;
    InitStep initStep_ = InitStep::Ready;
};

// The pair, addressed by IRQ 0..15.
class InterruptControllers {
public:
    InterruptControllers();

    void SetIrqLine(uint8_t irq, bool level);

    uint8_t Read(uint16_t port) const;
    void Write(uint16_t port, uint8_t value);

    struct Delivery {
        uint8_t irq;
        uint8_t vector;
    };
    // Acknowledges the highest-priority pending request, if there is one.
    std::optional<Delivery> Acknowledge();

    Pic8259& Master() { return master_; }
    Pic8259& Slave() { return slave_; }

private:
    void UpdateCascade();

    Pic8259 master_;
    Pic8259 slave_;
};
