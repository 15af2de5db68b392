/*
 * Splits each COM setting into the text for the link and an optional IRQ number, then equips the
 * machine's ports from the results. ReadComWiring does the splitting and leaves the number to
 * ParseIrq. StartComLinks resets the machine, parses all the settings, and only then opens and
 * attaches the links, one port at a time.
 */
#include "platform/virtual_pc/settings/com_wiring.h"

#include <string_view>

#include "platform/virtual_pc/pc/link.h"
#include "platform/virtual_pc/pc/machine.h"
#include "platform/pic_registers.h"

namespace {

constexpr std::string_view IrqOption = "irq=";
// IRQ 0 and 1 are the timer and the keyboard; a card cannot use them.
constexpr int LowestCardIrq = 2;
constexpr std::size_t LongestIrq = 2;
constexpr std::string_view NoUart = "none";

bool ParseIrq(std::string_view text, int& irq)
{
    // Two digits at most keep the value below 100, so the sum cannot overflow; "05" is taken as 5.
    // On failure irq keeps its old value.
    if (text.empty() || text.size() > LongestIrq)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < LowestCardIrq || value > Pic::LastIrq)
        return false;
    irq = value;
    return true;
}

} // namespace

bool ReadComWiring(const std::string& setting, ComWiring& wiring, std::string& error)
{
    wiring = ComWiring{};
    const std::size_t firstComma = setting.find(',');
    wiring.linkSetting = setting.substr(0, firstComma);
    std::size_t start = firstComma;
    // Each pass takes the text between two commas. "stdio,irq=5,x" starts with the link "stdio",
    // takes 5 as the IRQ and puts ",x" back, which leaves "stdio,x". Without a comma the loop does
    // not run.
    while (start != std::string::npos) {
        const std::size_t next = setting.find(',', start + 1);
        const std::string_view option =
            std::string_view(setting).substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
        start = next;
        if (option.substr(0, IrqOption.size()) != IrqOption) {
            wiring.linkSetting += ',';
            wiring.linkSetting += option;
            continue;
        }
        // ParseIrq accepts nothing below 2, so a value other than 0 means an earlier option has
        // set it.
        if (wiring.irq != 0) {
            error = "bad setting \"" + setting + "\": irq= is given twice";
            return false;
        }
        if (!ParseIrq(option.substr(IrqOption.size()), wiring.irq)) {
            error = "bad setting \"" + setting + "\": irq= takes a number from 2 to 15";
            return false;
        }
    }
    if (wiring.irq != 0 && (wiring.linkSetting.empty() || wiring.linkSetting == NoUart)) {
        error = "bad setting \"" + setting + "\": irq= wires a UART, and without a link there is none";
        return false;
    }
    return true;
}

void StartComLinks(const std::array<std::string, Uart::ComPortCount>& comLinks, const ComPortHost& host)
{
    constexpr int ComCount = Uart::ComPortCount;
    MachineReset();
    std::array<ComWiring, ComCount> wirings{};
    for (int com = 1; com <= ComCount; ++com) {
        std::string error;
        if (!ReadComWiring(comLinks[com - 1], wirings[com - 1], error))
            host.refuse(com, error);
    }
    for (int com = 1; com <= ComCount; ++com) {
        const ComWiring& wiring = wirings[com - 1];
        if (wiring.linkSetting.empty() || wiring.linkSetting == NoUart)
            continue;
        std::string error;
        std::unique_ptr<Link> link = OpenLink(wiring.linkSetting, error, host.giveUp);
        if (!link) {
            host.takeEnd();
            // refuse must not return: the code below would go on to attach a null link.
            host.refuse(com, error);
        }
        MachineAttachLink(com, std::move(link), wiring.irq);
    }
}
