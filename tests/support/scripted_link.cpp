#include "tests/support/scripted_link.h"

#include "platform/virtual_pc/pc/machine.h"

std::size_t ScriptedLink::Receive(uint8_t* buffer, std::size_t max)
{
    ++line_->polls;
    if (line_->onPoll)
        line_->onPoll(*line_);
    std::size_t count = 0;
    while (count < max && !line_->toDoor.empty()) {
        buffer[count++] = line_->toDoor.front();
        line_->toDoor.pop_front();
    }
    return count;
}

void ScriptedLink::Send(uint8_t byte)
{
    line_->fromDoor.push_back(static_cast<char>(byte));
    if (line_->onSend)
        line_->onSend(*line_, byte);
}

void ScriptedLink::SetModemControl(bool dtr, bool rts)
{
    line_->dtr = dtr;
    line_->rts = rts;
}

void ScriptedLink::SetLineSettings(uint32_t bitsPerSecond, uint8_t lineControl)
{
    line_->bitsPerSecond = bitsPerSecond;
    line_->lineControl = lineControl;
    ++line_->lineSettingsReports;
}

std::shared_ptr<ScriptedLine> AttachScriptedLine(int com, int irq)
{
    auto line = std::make_shared<ScriptedLine>();
    MachineAttachLink(com, std::make_unique<ScriptedLink>(line), irq);
    return line;
}
