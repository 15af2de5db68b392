#pragma once
// A Link that a test drives: bytes for the door to receive, the line
// states, and a record of what the door sent and set.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/virtual_pc/pc/link.h"

struct ScriptedLine {
    std::deque<uint8_t> toDoor;
    std::string fromDoor;
    bool carrier = true;
    bool clearToSend = true;
    bool dtr = false;
    bool rts = false;
    uint32_t bitsPerSecond = 0;
    uint8_t lineControl = 0;
    int lineSettingsReports = 0;
    bool closed = false;
    // Called after each byte the door sends.
    std::function<void(ScriptedLine&, uint8_t)> onSend;
    // Called each time the machine asks the line for bytes.
    std::function<void(ScriptedLine&)> onPoll;
    int polls = 0;
    // Bytes the link says it read off the line for itself, as telnet's
    // commands; handed to the card with its next look.
    std::size_t keptByLink = 0;

    void Queue(const std::string& bytes) { toDoor.insert(toDoor.end(), bytes.begin(), bytes.end()); }
};

class ScriptedLink : public Link {
public:
    explicit ScriptedLink(std::shared_ptr<ScriptedLine> line) : line_(std::move(line)) {}

    std::size_t Receive(uint8_t* buffer, std::size_t max) override;
    std::size_t TakeUndeliveredCount() override { return std::exchange(line_->keptByLink, 0); }
    void Send(uint8_t byte) override;
    bool CarrierDetect() override { return line_->carrier; }
    bool ClearToSend() override { return line_->clearToSend; }
    void SetModemControl(bool dtr, bool rts) override;
    void SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl) override;
    void Close() override { line_->closed = true; }

private:
    std::shared_ptr<ScriptedLine> line_;
};

// Puts a UART with a scripted line at COMn of the machine.
std::shared_ptr<ScriptedLine> AttachScriptedLine(int com, int irq = 0);
