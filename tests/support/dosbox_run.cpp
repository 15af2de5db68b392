/*
 * Runs one DOS program in a headless DOSBox and collects what it left behind. The run's settings
 * become a batch file and a DOSBox configuration, written with the two programs into temporary
 * directories; a forked child then becomes DOSBox while the parent waits up to the time-out. The
 * two sides share nothing but files on drive C:, which the helper program's commands leave there
 * and which are read back before the result is returned. A file that is missing or has the wrong
 * size leaves its part of the result at the default.
 */
#include "tests/support/dosbox_run.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// 25 rows of 80 cells, two bytes a cell.
constexpr int ScreenBytes = 4000;
constexpr int VectorTableBytes = 1024;
// DOSBox drops serial bytes still unsent when it quits: the batch waits
// this many ticks (about a second) after the door.
constexpr int DrainTicks = 19;

// Keeps only the low 16 bits, so the low word of a longer value needs no masking by the caller.
// Where the helper takes a byte, callers cut off the first two digits.
std::string Hex4(uint32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

// The BIOS key word (scan code, character) for a typed character; the door
// reads only the character, except that 0 would mark an extended key.
uint16_t KeyWord(char ch)
{
    constexpr uint16_t EnterScan = 0x1C, CtrlCScan = 0x2E, OtherScan = 0x39;
    if (ch == '\r')
        return static_cast<uint16_t>((EnterScan << 8) | 0x0D);
    if (ch == 3)
        return static_cast<uint16_t>((CtrlCScan << 8) | 0x03);
    // The cast to an unsigned byte keeps a character above 7Fh from spreading its sign over the
    // scan code. 'A' gives 3941h.
    return static_cast<uint16_t>((OtherScan << 8) | static_cast<uint8_t>(ch));
}

std::string Batch(const DosboxRun& run)
{
    std::string before = "C:\\VTEST.COM M";
    const uint32_t ticks = DosboxTicksFor(run.hour, run.minute, run.second);
    // High word first: 10:47:00 is tick 706776, passed as "000A C8D8".
    before += " T " + Hex4(ticks >> 16) + " " + Hex4(ticks);
    if (run.callerPort != 0)
        before += " D";
    for (char ch : run.keys)
        before += " K " + Hex4(KeyWord(ch));
    before += " V C:\\BEFORE.VEC";

    std::string door = run.dosVersion.empty() ? "" : "ver set " + run.dosVersion + "\r\n";
    for (const auto& [name, value] : run.environment)
        door += "set " + name + "=" + value + "\r\n";
    door += "C:\\VELLAMOR.COM";
    for (const std::string& argument : run.arguments)
        door += " " + argument;
    door += " > C:\\OUT.TXT";

    std::string after = "C:\\VTEST.COM X C:\\EXIT.BIN W " + Hex4(DrainTicks) +
                        " S C:\\AFTER.SCR V C:\\AFTER.VEC C C:\\TITLE.SCR";
    if (run.measureStack)
        after += " H C:\\STACK.BIN";
    std::string resident = "C:\\VTEST.COM R";
    // Only one resident command is run: F replaces R, and a Ctrl-C place below replaces either.
    if (run.criticalErrorOnDriveR >= 0)
        resident = "C:\\VTEST.COM F " + Hex4(static_cast<uint8_t>(run.criticalErrorOnDriveR)).substr(2);
    if (run.ctrlCRow != 0) {
        // Byte offset of the cell in text memory: row 24, column 1 gives (23 * 80 + 0) * 2 = 3680,
        // passed as 0E60.
        const int cell = ((run.ctrlCRow - 1) * 80 + run.ctrlCColumn - 1) * 2;
        resident = std::string(run.ctrlBreak ? "C:\\VTEST.COM G " : "C:\\VTEST.COM B ") + Hex4(static_cast<uint32_t>(cell)) + " " +
                   Hex4(static_cast<uint8_t>(run.ctrlCCharacter)).substr(2) + " " +
                   Hex4(static_cast<uint8_t>(run.ctrlCDelayTicks)).substr(2);
    }
    // The resident helper starts before BEFORE.VEC is taken, so whatever it hooks is in both
    // vector snapshots and does not look like a change by the door. The final exit closes DOSBox's
    // shell and so ends the process that RunInDosbox waits for.
    return "@echo off\r\n" + resident + "\r\n" + before + "\r\n" + door + "\r\n" + after + "\r\nexit\r\n";
}

std::string Config(const DosboxRun& run, const std::string& driveC)
{
    std::string serial = "serial1=disabled\n";
    if (run.callerPort != 0) {
        // DOSBox connects out to the waiting caller, but usedtr holds the connection back until a
        // DOS program raises DTR.
        serial = "serial1=nullmodem server:127.0.0.1 port:" + std::to_string(run.callerPort) +
                 " transparent:1 usedtr:1";
        serial += "\n";
    }
    return "[sdl]\nfullscreen=false\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\nmemsize=4\n"
           "[cpu]\ncore=normal\ncycles=fixed 3000\n"
           "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
           "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n"
           "[joystick]\njoysticktype=none\n"
           "[serial]\n" + serial + "serial2=disabled\nserial3=disabled\nserial4=disabled\n"
           "[dos]\nxms=false\nems=false\numb=false\n"
           "[autoexec]\nmount c \"" + driveC + "\"\nmount r \"" + run.driveR + "\"\nc:\nRUN.BAT\n";
}

MachineState ReadMachineState(const std::string& path)
{
    MachineState state;
    if (!FileExistsOnHost(path))
        return state;
    const std::string bytes = ReadFile(path);
    if (bytes.size() != VectorTableBytes + 2)
        return state;
    for (int i = 0; i < 256; ++i) {
        uint32_t value = 0;
        // Stored low byte first, so the bytes are taken from the last down: 34 12 00 F0 becomes
        // F0001234h, segment in the high word.
        for (int k = 3; k >= 0; --k)
            value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<std::size_t>(4 * i + k)]);
        state.vectors.push_back(value);
    }
    state.masterMask = static_cast<uint8_t>(bytes[VectorTableBytes]);
    state.slaveMask = static_cast<uint8_t>(bytes[VectorTableBytes + 1]);
    return state;
}

ScreenImage ReadScreen(const std::string& path)
{
    // A capture that was never made or was cut short gives the default image.
    if (!FileExistsOnHost(path) || ReadFile(path).size() != ScreenBytes)
        return ScreenImage{};
    return ReadScreenImage(path);
}

} // namespace

uint32_t DosboxTicksFor(int hour, int minute, int second)
{
    // DOSBox's INT 21h 2Ch turns the tick count into hundredths of a second
    // in its own integer steps: 5 * ticks * 65536 / 59659.
    const auto hundredths = [](uint64_t ticks) {
        const uint64_t scaled = 5 * ticks;
        return ((scaled / 59659) << 16) + ((scaled % 59659) << 16) / 59659;
    };
    const uint64_t wanted = (static_cast<uint64_t>(hour) * 3600 + minute * 60 + second) * 100;
    uint64_t ticks = wanted * 59659 / (5 * 65536);
    // The estimate is rounded down; starting two ticks lower lets the loop find the first tick
    // that is not too early. For 10:47:00 the estimate is 706775, and the loop stops at 706776,
    // which reads as 10:47:00.02. The test against 2 prevents unsigned wrap just after midnight.
    ticks = ticks > 2 ? ticks - 2 : 0;
    while (hundredths(ticks) < wanted)
        ++ticks;
    return static_cast<uint32_t>(ticks);
}

DosboxResult RunInDosbox(const DosboxRun& run)
{
    TempDir driveC;
    TempDir home;
    WriteFile(driveC / "VELLAMOR.COM", ReadFile(run.program));
    WriteFile(driveC / "VTEST.COM", ReadFile(VELLAMORE_DOS_HELPER));
    WriteFile(driveC / "RUN.BAT", Batch(run));
    WriteFile(home / "dosbox.conf", Config(run, driveC.path()));
    const std::string logPath = home / "dosbox.log";

    DosboxResult result;
    const pid_t child = fork();
    if (child == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        // Set in the child only, so the test process keeps its own environment. The dummy drivers
        // let SDL start without a display or sound device.
        setenv("HOME", home.path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string config = home / "dosbox.conf";
        // Called after the fork, so the test process itself stays unlimited.
        if (run.fileSizeLimit >= 0)
            LimitFileSize(run.fileSizeLimit);
        execlp("dosbox", "dosbox", "-conf", config.c_str(), static_cast<char*>(nullptr));
        // Reached only when DOSBox could not be started. _exit skips the exit handlers and stdio
        // buffers copied from the test process. The parent then sees a finished run whose exitCode
        // is still -1.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + run.timeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            result.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Reaps the killed child; finished stays false, but the files written so far are still
            // read below.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    result.log = FileExistsOnHost(logPath) ? ReadFile(logPath) : "";
    const std::string exitFile = driveC / "EXIT.BIN";
    // The cast keeps codes above 127 positive, apart from the -1 that means no code was left.
    if (FileExistsOnHost(exitFile) && ReadFile(exitFile).size() == 1)
        result.exitCode = static_cast<uint8_t>(ReadFile(exitFile)[0]);
    if (FileExistsOnHost(driveC / "OUT.TXT"))
        result.standardOutput = ReadFile(driveC / "OUT.TXT");
    result.screen = ReadScreen(driveC / "AFTER.SCR");
    result.titleScreen = ReadScreen(driveC / "TITLE.SCR");
    result.before = ReadMachineState(driveC / "BEFORE.VEC");
    result.after = ReadMachineState(driveC / "AFTER.VEC");
    const std::string stackFile = driveC / "STACK.BIN";
    if (run.measureStack && FileExistsOnHost(stackFile) && ReadFile(stackFile).size() == 4) {
        const std::string words = ReadFile(stackFile);
        const auto word = [&words](int at) {
            return static_cast<uint8_t>(words[static_cast<std::size_t>(at)]) |
                   static_cast<uint8_t>(words[static_cast<std::size_t>(at + 1)]) << 8;
        };
        result.stackUsed = word(0);
        result.interruptStackUsed = word(2);
    }
    return result;
}
