// Feeds each drop-file reader arbitrary files. The first byte picks the
// reader; the rest is the file. For PCBOARD.SYS the second byte is the
// length of PCBOARD.SYS and what follows it is USERS. A reader either
// returns or reports and ends the program; the exit trap turns the end into
// an exception so the fuzzer goes on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/door_info.h"
#include "platform/posix/drives/dos_names.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/posix/life/test_hooks.h"
#include "runtime/program_end.h"
#include "screen/console.h"
#include "setup/drop_files.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/program_end_trap.h"

namespace {


struct Reader {
    const char* fileName;
    void (*read)();
};

constexpr Reader Readers[] = {
    {"DOOR.SYS", ReadDoorSys},       {"DORINFO1.DEF", ReadDorinfo1Def}, {"CALLINFO.BBS", ReadCallinfoBbs},
    {"SFDOORS.DAT", ReadSfdoorsDat}, {"CHAIN.TXT", ReadChainTxt},       {"TRIBBS.SYS", ReadTribbsSys},
    {"PCBOARD.SYS", ReadPcboardSys}, {"door32.sys", ReadDoor32Sys},
};
constexpr std::size_t ReaderCount = sizeof Readers / sizeof Readers[0];
constexpr std::size_t PcboardReader = 6;
constexpr std::size_t Door32Reader = 7;
static_assert(Readers[PcboardReader].read == ReadPcboardSys && Readers[Door32Reader].read == ReadDoor32Sys);

const std::string& DropDirectory()
{
    static const std::string directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellamore-drop-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        MountDrives({{'R', pattern}});
        TrapProgramEnds();
        return pattern;
    }();
    return directory;
}

void WriteDropFile(const std::string& name, const uint8_t* data, std::size_t size)
{
    std::ofstream file(DropDirectory() + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t choice = data[0] % ReaderCount;
    const Reader& reader = Readers[choice];
    ++data;
    --size;
    if (choice == PcboardReader) {
        const std::size_t pcboardSize = size == 0 ? 0 : data[0] < size - 1 ? data[0] : size - 1;
        if (size > 0) {
            ++data;
            --size;
        }
        WriteDropFile("PCBOARD.SYS", data, pcboardSize);
        WriteDropFile("USERS", data + pcboardSize, size - pcboardSize);
    } else {
        WriteDropFile(reader.fileName, data, size);
    }

    DoorInfo = DoorInfoRecord{};
    DoorInfo.DropPath = String::From("R:\\");
    HostVideoReset();
    ConsoleInit();
    // A DOOR32.SYS telnet handle may name a socket of this process.
    MachineReset();
    try {
        reader.read();
    } catch (const ProgramEnded& end) {
        Check(end.exitCode == 0);
        return 0;
    }
    if (choice == PcboardReader) {
        // The fixed-width fields can only shrink when trimmed.
        Check(DoorInfo.FullName.length <= 25 && DoorInfo.Alias == DoorInfo.FullName);
        Check(DoorInfo.Location.length <= 24 && DoorInfo.Phone.length <= 13);
        Check(DoorInfo.NodeNumber >= 0 && DoorInfo.NodeNumber <= 255);
        Check(DoorInfo.SecurityLevel >= 0 && DoorInfo.SecurityLevel <= 255);
    }
    if (choice == Door32Reader) {
        // The format names no location, phone or error correction.
        Check(DoorInfo.Location.Empty() && DoorInfo.Phone.Empty() && !DoorInfo.ErrorCorrected);
    }
    return 0;
}
