/*
 * Collects during the run what the sysop is told at its end, and builds the run log's line from
 * it. Notes, the end reason and the set-up messages gather in file-wide variables; WriteRunLog
 * joins them with the core's call summary and the settings. FinishProgram prints the notes only
 * after WriteRunLog, so a note about a failed log still comes out.
 */
#include "platform/virtual_pc/life/run_record.h"

#include <ctime>

#include "base/control_codes.h"
#include "base/exit_codes.h"
#include "platform/core_entries.h"
#include "platform/virtual_pc/os/host_files.h"
#include "platform/virtual_pc/settings/settings.h"

namespace {

std::vector<std::string> notes;
std::string endReason;
// The set-up message being handed over, and the whole ones.
std::string setupMessage;
std::vector<std::string> setupMessages;

constexpr uint8_t SmallSquare = 254;

std::string Text(const uint8_t* bytes, std::size_t count)
{
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

// A text between quotes, on one line: a control character (a caller's name
// may hold any byte) is shown as "?".
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char ch : text) {
        // Compared as unsigned: where char is signed, a byte above 127 would be negative and would
        // pass for a control character.
        const auto code = static_cast<unsigned char>(ch);
        if (code < Blank || code == Del) {
            quoted.push_back('?');
            continue;
        }
        // Escaped so that a quote within the text cannot be taken for the closing one.
        if (ch == '"' || ch == '\\')
            quoted.push_back('\\');
        quoted.push_back(ch);
    }
    return quoted + "\"";
}

// The reason the exit code gives when nothing was recorded for it.
std::string ReasonOfExitCode(uint8_t exitCode, const CallSummary& call)
{
    switch (exitCode) {
    case ExitNormal:
        if (call.givenBack)
            return "minutes given back";
        if (call.remote)
            return "the caller hung up before the give-back";
        return "ended before the give-back";
    case ExitBadSetting:
        return "a bad setting";
    case ExitCtrlBreak:
        return "Ctrl-Break";
    default:
        return "run-time error " + std::to_string(exitCode);
    }
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    char text[32] = "";
    // If the local time cannot be had, the text stays empty and the log's line is written without
    // a time.
    if (const std::tm* local = std::localtime(&now))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

} // namespace

void HoldNoteForSysop(const std::string& text) { notes.push_back(text); }

const std::vector<std::string>& SetupMessages() { return setupMessages; }

const std::vector<std::string>& NotesForSysop() { return notes; }

void RecordEndReason(const std::string& reason) { endReason = reason; }

void RecordSetupMessage(const uint8_t* bytes, uint16_t count)
{
    // A message may come in pieces over several calls: setupMessage keeps the unfinished part, and
    // only an LF moves it to the whole ones. An empty line counts as a message too.
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t ch = bytes[i];
        if (ch == Cr)
            continue;
        if (ch == Lf) {
            setupMessages.push_back(setupMessage);
            setupMessage.clear();
            continue;
        }
        // The square is dropped only in front of a message; one further in is part of the text.
        if (ch == SmallSquare && setupMessage.empty())
            continue;
        setupMessage.push_back(static_cast<char>(ch));
    }
}

std::string RunLogLine(uint8_t exitCode, const std::string& now, const std::string (&comLinks)[4])
{
    CallSummary call{};
    SummarizeCall(call);
    std::string line = now + " node=" + std::to_string(call.node);
    line += " caller=" + Quoted(Text(call.callerName, call.callerNameLength));
    line += " drop=" + (call.dropFileLength == 0 ? std::string("none") : Text(call.dropFile, call.dropFileLength));
    std::string link = "none";
    // The check guards the index: ports count from 1, so COM2 reads comLinks[1]. For other numbers
    // the link stays "none".
    if (call.comPort >= 1 && call.comPort <= 4) {
        const std::string& setting = comLinks[call.comPort - 1];
        link = "COM" + std::to_string(call.comPort) + "=" + (setting.empty() ? std::string("none") : setting);
    }
    line += " line=" + (call.remote ? link : std::string("local"));
    if (call.minutesRead)
        line += " minutes=" + std::to_string(call.minutesBefore) + "->" + std::to_string(call.minutesAfter);
    else
        line += " minutes=unchanged";
    // A recorded reason goes before all others. The last set-up message counts only without one,
    // with a normal exit code and an unfinished set-up; otherwise the exit code gives the reason.
    std::string why = endReason.empty() ? ReasonOfExitCode(exitCode, call) : endReason;
    // A set-up error is the last message of a start that ended at once.
    if (endReason.empty() && exitCode == ExitNormal && !call.setUpDone && !setupMessages.empty())
        why = "set-up error:" + setupMessages.back();
    line += " exit=" + std::to_string(exitCode) + " " + Quoted(why) + "\n";
    return line;
}

void WriteRunLog(uint8_t exitCode)
{
    const ProgramSettings& settings = Settings();
    if (settings.log.empty())
        return;
    // RunLogLine takes a plain array of four strings, so the settings are copied into one.
    const std::string links[4] = {settings.comLinks[0], settings.comLinks[1], settings.comLinks[2],
                                  settings.comLinks[3]};
    std::string error;
    if (!AppendToLog(settings.log, RunLogLine(exitCode, Now(), links), error))
        HoldNoteForSysop("VELLAMORE_LOG: cannot write the log " + settings.log + ": " + error);
}
