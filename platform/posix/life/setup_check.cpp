// `vellamore --check`: a call's start read as the door would read it, with
// the facts and the problems printed instead of a call made. The core reads
// the configuration and the drop file itself, through the same readers;
// the check then looks at the line and the node file without touching
// either.
#include "platform/posix/life/setup_check.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "base/door_info.h"
#include "platform/core_entries.h"
#include "platform/file_codes.h"
#include "platform/posix/drives/dos_names.h"
#include "platform/posix/terminal/local_keyboard.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/life/run_record.h"
#include "platform/virtual_pc/os/link_kinds.h"
#include "platform/virtual_pc/settings/settings.h"

namespace {

constexpr int CallerCom = 1;
constexpr int ComCount = 4;
constexpr char LocalCheckName[] = "LOCAL CHECK";
constexpr uint8_t ExitCheckPassed = 0;
constexpr uint8_t ExitCheckFailed = 1;

// Set before the core reads anything and not reset, since the run ends in Finish.
bool checking = false;
// Used by CheckLine in place of a setting for COM1, once NoteCallerSocketForCheck has filled it
// in.
CheckedCallerSocket callerSocket;

struct Problem {
    std::string what;
    std::string mend;
};

// Facts gather here and problems in their own list, so that Finish can print all the facts first
// and take the exit code from whether the list is empty.
std::string report;
std::vector<Problem> problems;

void Say(const std::string& line) { report += line + "\n"; }

void Fail(const std::string& what, const std::string& mend) { problems.push_back(Problem{what, mend}); }

// The length comes from the String's own count; no terminator is looked for.
std::string Text(const String& text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

std::string YesNo(bool value) { return value ? "yes" : "no"; }

void SayFile(const std::string& label, const String& dosName)
{
    const HostName host = ResolveDosName(dosName);
    // The host path shows that the name resolved, not that the file exists.
    Say(label + Text(dosName) + (host.error == 0 ? " (" + host.path + ")" : ""));
}

void SaySettings()
{
    const ProgramSettings& settings = Settings();
    Say("Settings file: " + (settings.file.empty() ? std::string("none") : settings.file));
    Say("Settings:");
    if (settings.given.empty())
        Say("  none");
    for (const auto& [name, given] : settings.given)
        Say("  " + name + "=" + given.text + "  (" + given.origin + ")");
}

void SayConfiguration()
{
    Say("  line 2, the drop directory: " + Text(DoorInfo.DropPath));
    Say("  line 3, the sysop: " + Text(DoorInfo.SysopName));
    Say("  line 4: " + Text(DoorInfo.ConfigLine4));
    Say("  line 5, the locked rate: " + std::to_string(DoorInfo.LockedBaud));
}

void SayCaller(const CallSummary& call)
{
    // A length of zero means no drop file was read, which is how a local logon shows; CheckNode
    // uses the same test.
    Say("Drop file: " + (call.dropFileLength == 0 ? std::string("none (local logon)")
                                                  : std::string(reinterpret_cast<const char*>(call.dropFile),
                                                                call.dropFileLength)));
    Say("  caller: " + Text(DoorInfo.FullName) + "  alias: " + Text(DoorInfo.Alias));
    Say("  location: " + Text(DoorInfo.Location) + "  phone: " + Text(DoorInfo.Phone));
    Say("  security level: " + std::to_string(DoorInfo.SecurityLevel) +
        "  minutes left: " + std::to_string(DoorInfo.MinutesLeft));
    Say("  rate: " + std::to_string(DoorInfo.BaudRate) + "  port: COM" + std::to_string(DoorInfo.ComPort));
    Say("  ANSI: " + YesNo(DoorInfo.AnsiEnabled) + "  error-corrected: " + YesNo(DoorInfo.ErrorCorrected));
    std::string node = "  node: " + std::to_string(call.node);
    // The order tells who decided the node: the drop file first, then the setting. In the last
    // case CheckNode reports a problem if there is a drop file.
    if (call.dropFileNamesNode)
        node += " (named by the drop file)";
    else if (Settings().node != 0)
        node += " (VELLAMORE_NODE)";
    else
        node += " (no one names it)";
    Say(node);
}

void CheckDescriptorLink(const std::string& name, const std::string& setting)
{
    const std::size_t end = setting.find(',');
    // Skips "fd:" and stops at a comma: in "fd:12,x" the comma is at 5, so 5 - 3 = 2 characters
    // give "12". Without a comma the rest is taken.
    const std::string number = setting.substr(3, end == std::string::npos ? std::string::npos : end - 3);
    const int fd = std::atoi(number.c_str());
    if (!IsHandedDownSocket(fd))
        Fail(name + "=" + setting + ": descriptor " + number + " is no open, connected socket here",
             "give the door the BBS's socket (Synchronet: fd:%H; the handle of DOOR32.SYS line 2)");
}

void CheckLine(const CallSummary& call)
{
    if (!call.remote) {
        Say("Line: none (a local call)");
        return;
    }
    // Has to come before the port is used as an index: comLinks is read at comPort - 1, so port 0
    // would fall outside it.
    if (call.comPort < 1 || call.comPort > ComCount) {
        Say("Line: none");
        Fail("the drop file names COM" + std::to_string(call.comPort) + ", no port from 1 to 4: "
                 "no byte would reach the caller",
             "have the BBS name the caller's port, or use a drop file that does");
        return;
    }
    const std::string name = "VELLAMORE_COM" + std::to_string(call.comPort);
    const std::string setting = Settings().comLinks[call.comPort - 1];
    // A setting for COM1 wins over the socket of the drop file, which counts only when that
    // setting is empty.
    if (setting.empty() && call.comPort == CallerCom && callerSocket.named) {
        Say("Line: COM1 = the socket of DOOR32.SYS line 2, handle " + std::to_string(callerSocket.handle) +
            (callerSocket.telnet ? ", speaking telnet" : ", plain bytes"));
        if (!IsHandedDownSocket(callerSocket.handle))
            Fail("DOOR32.SYS hands over handle " + std::to_string(callerSocket.handle) +
                     ", which is no open, connected socket here",
                 "run the door as the BBS's socket door, or set VELLAMORE_COM1 to the caller's line");
        return;
    }
    // "none" is as bad as no setting here, because local calls have already returned above.
    if (setting.empty() || setting == "none") {
        Say("Line: COM" + std::to_string(call.comPort) + " = none");
        Fail(name + " is not set: the caller would see nothing",
             "set " + name + " to the caller's line (Synchronet: fd:%H; WWIV and others: stdio)");
        return;
    }
    // `at` throws for a name that is absent, so a link setting must also be recorded in `given`
    // with its origin.
    Say("Line: COM" + std::to_string(call.comPort) + " = " + setting + " (" + Settings().given.at(name).origin + ")");
    // rfind with position 0 can match only at the very start, so this is a prefix test that does
    // not search the whole setting.
    if (setting.rfind("fd:", 0) == 0)
        CheckDescriptorLink(name, setting);
    else if (setting.rfind("tty:", 0) == 0) {
        // For "tty:/dev/ttyS0,9600" the comma is at 14, and 14 - 4 = 10 characters give
        // "/dev/ttyS0".
        const std::string device = setting.substr(4, setting.find(',') == std::string::npos
                                                         ? std::string::npos
                                                         : setting.find(',') - 4);
        // access asks for the permission without opening the device; opening a serial port can
        // change its modem lines.
        if (access(device.c_str(), R_OK | W_OK) != 0)
            Fail(name + "=" + setting + ": the device " + device + " cannot be opened for reading and writing",
                 "name a serial device the BBS's user may use");
    } else if (setting == "stdio" || setting.rfind("stdio,", 0) == 0) {
        // F_GETFD fails on a closed descriptor and moves no data, so the caller's stream is left
        // as it was.
        if (fcntl(STDIN_FILENO, F_GETFD) < 0 || fcntl(STDOUT_FILENO, F_GETFD) < 0)
            Fail(name + "=stdio, but standard input or output is closed", "run the door with the caller on them");
    } else
        Say("  (not opened by --check: a dial, a listening port or a pty is opened only by a call)");
}

void CheckNodeFile(const CallSummary& call)
{
    const std::string dosName = Text(call.nodeFile);
    const HostName host = ResolveDosName(call.nodeFile);
    if (host.error != 0) {
        Say("Node file: " + dosName);
        // Taken right after the resolution above, because resolving another name clears the note.
        // It is empty when the failure was not a missing directory or drive.
        const std::string note = MissingPathNote();
        Fail(dosName + ": " + (note.empty() ? "its directory cannot be reached" : note) +
                 "; the call would end with run-time error " + std::to_string(host.error),
             "map drive R: (VELLAMORE_DRIVE_R) to the BBS directory that holds wc30\\wcwork\\node" +
                 std::to_string(call.node) + "\\");
        return;
    }
    Say("Node file: " + dosName + " (" + host.path + ")");
    // The + 1 keeps the slash: "/bbs/node1/a.dat" gives "/bbs/node1/".
    const std::string directory = host.path.substr(0, host.path.find_last_of('/') + 1);
    NodeFileLook look{};
    LookAtNodeFile(look);
    // Comes before the open errors: the file is missing in this case as well, but the door
    // recovers by itself, so it is no problem to report.
    if (look.rewriteToFinish) {
        Say("  missing, with a whole TNEW.DAT beside it: the door finishes the rewrite that was cut short first");
        return;
    }
    // Split from the other open errors because the remedy differs: the BBS has to write the file,
    // not change its permissions.
    if (look.openError == DosError::FileNotFound) {
        Fail(dosName + " is missing: the call would end with run-time error 2",
             "have the BBS write the node's user-information file, or check the node number");
        return;
    }
    if (look.openError != 0) {
        Fail(dosName + " cannot be read: the call would end with run-time error " + std::to_string(look.openError),
             "let the BBS's user read " + host.path);
        return;
    }
    Say("  line 7 (the logon time): " + Text(look.logonLine));
    if (look.minutesAreNumber)
        Say("  line 8 (the minutes): " + std::to_string(look.minutes));
    else
        Fail("line 8 of " + dosName + " is no number: the call would end with run-time error 106",
             "put the caller's minutes on line 8");
    // The directory matters as well as the file, since a rewrite goes through TNEW.DAT beside it.
    if (host.readOnly || access(directory.c_str(), W_OK) != 0)
        Fail(dosName + " cannot be rewritten (the file is read-only or its directory is not writable): the call "
                 "would end with run-time error 5",
             "let the BBS's user write " + directory + " and the file");
}

void CheckNode(const CallSummary& call)
{
    // Without a drop file there is no caller whose minutes could reach the wrong node; otherwise
    // the drop file or the setting has to name one.
    if (call.dropFileLength == 0 || call.dropFileNamesNode || Settings().node != 0)
        return;
    const std::string file(reinterpret_cast<const char*>(call.dropFile), call.dropFileLength);
    Fail(file + " names no node: these minutes would go to NODE" + std::to_string(call.node),
         "set VELLAMORE_NODE (the BBS's code for the node number in its command line)");
}

void CheckLog()
{
    const std::string& log = Settings().log;
    if (log.empty())
        return;
    Say("Log: " + log);
    const std::size_t slash = log.find_last_of('/');
    // A bare name such as "door.log" has no slash and belongs to the current directory;
    // "/var/log/door.log" gives "/var/log/".
    const std::string directory = slash == std::string::npos ? "." : log.substr(0, slash + 1);
    // A log that does not exist yet fails the first test, so a writable directory, where it can be
    // created, is enough. A failure here still makes the check fail, although a call would go on.
    if (access(log.c_str(), W_OK) != 0 && access(directory.c_str(), W_OK) != 0)
        Fail("the log " + log + " cannot be written (the call goes on without it)",
             "name a file the BBS's user may write in VELLAMORE_LOG");
}

[[noreturn]] void Finish()
{
    if (problems.empty())
        Say("No problem found: a call would work.");
    for (const Problem& problem : problems)
        Say("Problem: " + problem.what + "; " + problem.mend);
    std::fwrite(report.data(), 1, report.size(), stdout);
    // _exit does not flush stdio buffers, so without this the report could be lost when standard
    // output is a file or a pipe.
    std::fflush(stdout);
    _exit(problems.empty() ? ExitCheckPassed : ExitCheckFailed);
}

// The mend of each set-up error, by the words of its message.
struct MessageMend {
    // Sought anywhere in the message, so the text around it may vary, for instance with a file's
    // name.
    const char* words;
    const char* mend;
};

// Searched from the top, and the first match wins, so a broad entry such as VELLAMORE_NODE belongs
// below the narrower ones. These words must stay in step with the core's messages: one that
// matches nothing gets the drop file advice at the end of MendOf.
constexpr MessageMend MessageMends[] = {
    {"Config file name not specified", "give the configuration file's name as the first argument"},
    {"Unable to open file", "check the configuration file's name, and that the BBS's user may read it"},
    {"Error in configuration file", "write the configuration file's five lines as vellamore(1) says"},
    {"invalid BBS type", "put GAP, PCB, SF, RBBS, WC, TRIBBS, WWIV or DOOR32 on its line 1"},
    {"Invalid Nonstandard IRQ", "give /L or an IRQ from 0 to 15 as the second argument"},
    {"is not an open socket", "run the door as the BBS's socket door, or set VELLAMORE_COM1 to the caller's line"},
    {"VELLAMORE_NODE", "set VELLAMORE_NODE to a node number from 1 to 255"},
};

std::string MendOf(const std::string& message)
{
    for (const MessageMend& known : MessageMends)
        if (message.find(known.words) != std::string::npos)
            return known.mend;
    return "check line 2 of the configuration file (the drop directory), and that the BBS writes the drop file "
           "that line 1 names there for this call";
}

// A set-up error ended the core's reading: its message, the last, is the
// problem.
[[noreturn]] void EndOfReading(uint8_t exitCode)
{
    // Runs in place of the program's finish, so the configuration and caller facts are not
    // printed: the reading that fills them did not complete.
    const std::vector<std::string>& messages = SetupMessages();
    // substr(1) drops the first character, so a message must have at least one; RunSetupCheck
    // prints messages whole, straight after "Message:".
    if (!messages.empty())
        Fail("the door would stop at its start with the message \"" + messages.back().substr(1) + "\"",
             MendOf(messages.back()));
    else
        Fail("the door would end at its start with exit code " + std::to_string(exitCode),
             "mend the set-up the door stopped at");
    Finish();
}

// The local logon's name, as if typed: the check waits for no one.
void TypeLocalName()
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    const std::string typed = std::string(LocalCheckName) + "\r";
    // The name and its CR are 12 bytes, which an empty pipe holds, so the write does not wait for
    // a reader.
    const ssize_t written = write(ends[1], typed.data(), typed.size());
    (void)written;
    // With the write end closed, a reader that wants more than the name gets end of file instead
    // of waiting forever. The read end stays open for the keyboard.
    close(ends[1]);
    KeyboardUse(ends[0], false);
}

} // namespace

bool CheckingSetUp() { return checking; }

void NoteCallerSocketForCheck(int handle, bool telnet) { callerSocket = CheckedCallerSocket{true, handle, telnet}; }

void RunSetupCheck(const std::vector<std::string>& arguments)
{
    checking = true;
    Say("vellamore --check: what a call would read; nothing is written, locked or sent");
    const std::string settingsError = StartSetupCheck(arguments);
    // Printed before the error is looked at, so that a bad setting still appears with its origin
    // when the settings hold it.
    SaySettings();
    if (!settingsError.empty()) {
        Fail("a bad setting: " + settingsError, "mend the setting; the door would end with exit code 1");
        Finish();
    }
    if (!arguments.empty())
        SayFile("Configuration file: ", String::From(arguments[0].c_str()));
    // The typed name and the replaced finish both have to be in place before ReadCallSetUp, which
    // may ask for a name or end the program.
    TypeLocalName();
    ReplaceProgramFinish(EndOfReading);
    ReadCallSetUp();
    // Reached only when the reading did not end the program, so these messages are listed as facts
    // and not as problems.
    for (const std::string& message : SetupMessages())
        Say("Message:" + message);
    CallSummary call{};
    // The steps below rely on this summary and on DoorInfo. Each check adds its problems and
    // returns, so one run can report several.
    SummarizeCall(call);
    SayConfiguration();
    SayCaller(call);
    CheckNode(call);
    CheckLine(call);
    CheckNodeFile(call);
    CheckLog();
    Finish();
}
