#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/door_info.h"
#include "base/string_helpers.h"
#include "platform/posix/drives/dos_names.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/settings/settings.h"
#include "platform/posix/life/test_hooks.h"
#include "runtime/program_end.h"
#include "screen/console.h"
#include "setup/drop_files.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"
#include "tests/support/program_end_trap.h"
#include "tests/support/run_program.h"
#include "tests/support/screen_cells.h"
#include "tests/support/short_strings.h"

namespace {


using Fields = std::map<std::string, std::string>;

// Every field of the record as text, so that a comparison also shows the
// fields a reader must leave alone.
Fields RecordFields(const DoorInfoRecord& info)
{
    return {
        {"FullName", AsStd(info.FullName)},
        {"FirstName", AsStd(info.FirstName)},
        {"StatusTitle", AsStd(info.StatusTitle)},
        {"Location", AsStd(info.Location)},
        {"Phone", AsStd(info.Phone)},
        {"AnsiEnabled", std::to_string(info.AnsiEnabled)},
        {"SecurityLevel", std::to_string(info.SecurityLevel)},
        {"BaudRate", std::to_string(info.BaudRate)},
        {"MinutesLeft", std::to_string(info.MinutesLeft)},
        {"SysopName", AsStd(info.SysopName)},
        {"ConfigLine4", AsStd(info.ConfigLine4)},
        {"LockedBaud", std::to_string(info.LockedBaud)},
        {"DropPath", AsStd(info.DropPath)},
        {"Alias", AsStd(info.Alias)},
        {"ErrorCorrected", std::to_string(info.ErrorCorrected)},
        {"NodeNumber", std::to_string(info.NodeNumber)},
        {"IrqOverride", std::to_string(info.IrqOverride)},
        {"StatusEnabled", std::to_string(info.StatusEnabled)},
        {"StatusPage", std::to_string(info.StatusPage)},
        {"ComPort", std::to_string(info.ComPort)},
    };
}

DoorInfoRecord StartRecord()
{
    DoorInfoRecord info{};
    info.DropPath = String::From("r:\\drop\\");
    return info;
}

// A record whose caller fields differ from the defaults, so that a field a
// reader leaves alone shows as left alone, and one it sets shows as set.
DoorInfoRecord UsedRecord()
{
    DoorInfoRecord info = StartRecord();
    info.FullName = String::From("OLD NAME");
    info.Location = String::From("OLD TOWN");
    info.Phone = String::From("000");
    info.Alias = String::From("OLD ALIAS");
    info.AnsiEnabled = false;
    info.ErrorCorrected = true;
    info.SecurityLevel = 7;
    info.BaudRate = 1234;
    info.MinutesLeft = 61;
    info.NodeNumber = 77;
    info.ComPort = 9;
    info.SysopName = String::From("PAT SYSOP");
    info.LockedBaud = 19200;
    return info;
}

const std::vector<std::pair<const char*, DoorInfoRecord>> StartRecords = {
    {"from the defaults", StartRecord()},
    {"from other values", UsedRecord()},
};

// A field value meaning: as the record held it before the reader ran.
const std::string AsBefore = "<as before>";

// The start record's fields, then the changes in order; AsBefore puts the
// start value back.
Fields Expected(const DoorInfoRecord& start, std::initializer_list<const Fields*> changes)
{
    const Fields before = RecordFields(start);
    Fields fields = before;
    for (const Fields* change : changes)
        for (const auto& [name, value] : *change)
            fields[name] = value == AsBefore ? before.at(name) : value;
    return fields;
}

struct LineFormat {
    const char* fixture;  // under tests/fixtures/
    const char* diskName; // as the BBS writes it
    void (*reader)();
    Fields fields; // what the fixture gives, over the start record
};

const LineFormat DoorSys{"door_sys/DOOR.SYS", "DOOR.SYS", ReadDoorSys,
                         {{"ComPort", "2"},
                          {"BaudRate", "38400"},
                          {"NodeNumber", "3"},
                          {"FullName", "JOHN SMITH"},
                          {"Location", "SPRINGFIELD, IL"},
                          {"Phone", "217 555-0142"},
                          {"SecurityLevel", "100"},
                          {"MinutesLeft", "59"},
                          {"AnsiEnabled", "1"},
                          {"Alias", "Johnny"},
                          {"ErrorCorrected", "1"}}};

const LineFormat Dorinfo1Def{"dorinfo1_def/DORINFO1.DEF", "DORINFO1.DEF", ReadDorinfo1Def,
                             {{"ComPort", "1"},
                              {"BaudRate", "19200"},
                              {"FullName", "JOHN SMITH"},
                              {"Alias", "JOHN SMITH"},
                              {"Location", "SPRINGFIELD, IL"},
                              {"AnsiEnabled", "1"},
                              {"SecurityLevel", "100"},
                              {"MinutesLeft", "59"}}};

const LineFormat CallinfoBbs{"callinfo_bbs/CALLINFO.BBS", "CALLINFO.BBS", ReadCallinfoBbs,
                             {{"FullName", "JOHN SMITH"},
                              {"Alias", "JOHN SMITH"},
                              {"BaudRate", "19200"},
                              {"Location", "SPRINGFIELD, IL"},
                              {"SecurityLevel", "100"},
                              {"MinutesLeft", "59"},
                              {"AnsiEnabled", "1"},
                              {"Phone", "217 555-0142"},
                              {"ComPort", "3"},
                              {"ErrorCorrected", "1"},
                              {"NodeNumber", "4"}}};

const LineFormat SfdoorsDat{"sfdoors_dat/SFDOORS.DAT", "SFDOORS.DAT", ReadSfdoorsDat,
                            {{"FullName", "JOHN SMITH"},
                             {"Alias", "JOHN SMITH"},
                             {"BaudRate", "14400"},
                             {"ComPort", "1"},
                             {"MinutesLeft", "59"},
                             {"AnsiEnabled", "1"},
                             {"SecurityLevel", "100"},
                             {"ErrorCorrected", "1"},
                             {"NodeNumber", "2"}}};

const LineFormat ChainTxt{"chain_txt/CHAIN.TXT", "CHAIN.TXT", ReadChainTxt,
                          {{"Alias", "JOHNNY"},
                           {"FullName", "JOHN SMITH"},
                           {"SecurityLevel", "100"},
                           {"AnsiEnabled", "1"},
                           {"MinutesLeft", "59"},
                           {"BaudRate", "9600"},
                           {"ComPort", "2"}}};

const LineFormat TribbsSys{"tribbs_sys/TRIBBS.SYS", "TRIBBS.SYS", ReadTribbsSys,
                           {{"FullName", "JOHN SMITH"},
                            {"SecurityLevel", "100"},
                            {"AnsiEnabled", "1"},
                            {"MinutesLeft", "59"},
                            {"NodeNumber", "2"},
                            {"ComPort", "1"},
                            {"BaudRate", "28800"},
                            {"ErrorCorrected", "1"},
                            {"Alias", "Johnny"}}};

// A serial caller: the handle on line 2 is the COM port.
const LineFormat Door32Sys{"door32_sys/serial/DOOR32.SYS", "DOOR32.SYS", ReadDoor32Sys,
                           {{"ComPort", "2"},
                            {"BaudRate", "19200"},
                            {"FullName", "JOHN SMITH"},
                            {"Alias", "Johnny"},
                            {"SecurityLevel", "100"},
                            {"MinutesLeft", "59"},
                            {"AnsiEnabled", "1"},
                            {"NodeNumber", "2"}}};

const std::vector<const LineFormat*> LineFormats = {&DoorSys,  &Dorinfo1Def, &CallinfoBbs, &SfdoorsDat,
                                                    &ChainTxt, &TribbsSys,   &Door32Sys};

class DropFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        MountDrives({{'R', drive.path()}});
        MakeDirectories(drive / "drop");
        DoorInfo = StartRecord();
        HostVideoReset();
        ConsoleInit();
        TrapProgramEnds();
    }
    void TearDown() override
    {
        ReleaseProgramEnds();
        MountDrives({});
    }

    std::string DropFile(const std::string& name) const { return drive / ("drop/" + name); }

    // Runs the reader; the report of a reader that ends the program, or
    // empty when it returned.
    std::string Run(void (*reader)())
    {
        try {
            reader();
        } catch (const ProgramEnded& end) {
            EXPECT_EQ(end.exitCode, 0);
            EXPECT_EQ(ConsoleColumn(), 1) << "the report ends with a line break";
            EXPECT_EQ(ConsoleRow(), 2) << "the report ends with a line break";
            return TrimmedRowText(1);
        }
        EXPECT_EQ(TrimmedRowText(1), "") << "a reader that returns writes nothing";
        return "";
    }

    TempDir drive;
};

TEST_F(DropFiles, EachLineFormatReadsWhatItsBbsWrites)
{
    for (const LineFormat* format : LineFormats) {
        for (const auto& [startName, start] : StartRecords) {
            DoorInfo = start;
            WriteFile(DropFile(format->diskName), Fixture(format->fixture));
            EXPECT_EQ(Run(format->reader), "") << format->diskName;
            EXPECT_EQ(RecordFields(DoorInfo), Expected(start, {&format->fields}))
                << format->diskName << ' ' << startName;
        }
    }
}

// A fixture with some lines replaced (or the whole content given), and the
// fields or the report that result.
struct LineCase {
    const char* name;
    const LineFormat* format;
    std::map<int, std::string> lineChanges; // line number from 1 to its new text
    const char* content;                    // used instead of the fixture when not null
    Fields fields;                          // over the fixture's fields (or the start record with content)
    const char* report;                     // the report line, or null
};

const std::string Mark = "\xFE";

const std::vector<LineCase> LineCases = {
    // DOOR.SYS
    {"COM0: means no port and no rate; line 2 is not looked at", &DoorSys,
     {{1, "COM0:"}, {2, "FAST"}}, nullptr, {{"ComPort", "0"}, {"BaudRate", "0"}}, nullptr},
    {"the port is the 4th character alone", &DoorSys, {{1, "COM4"}}, nullptr, {{"ComPort", "4"}}, nullptr},
    {"a port character that is no digit gives 0", &DoorSys, {{1, "COMX:"}}, nullptr,
     {{"ComPort", "0"}, {"BaudRate", "0"}}, nullptr},
    {"a port line shorter than four characters names no port", &DoorSys, {{1, "COM"}}, nullptr,
     {{"ComPort", "0"}, {"BaudRate", "0"}}, nullptr},
    {"a bare digit names its port", &DoorSys, {{1, "2"}}, nullptr, {{"ComPort", "2"}}, nullptr},
    {"a bare letter names no port", &DoorSys, {{1, "X"}}, nullptr, {{"ComPort", "0"}, {"BaudRate", "0"}}, nullptr},
    {"two digits name no port", &DoorSys, {{1, "12"}}, nullptr, {{"ComPort", "0"}, {"BaudRate", "0"}}, nullptr},
    {"a rate that is a word with a port is a read failure", &DoorSys, {{2, "FAST"}}, nullptr, {},
     " ERROR: Could not read from file: R:\\DROP\\DOOR.SYS"},
    {"gr in small letters is no ANSI", &DoorSys, {{20, "gr"}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},
    {"GR with a blank is no ANSI", &DoorSys, {{20, "GR "}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},
    {"N on line 38 leaves ErrorCorrected as it was", &DoorSys, {{38, "N"}}, nullptr, {{"ErrorCorrected", AsBefore}},
     nullptr},
    {"an empty line 4 takes the node from line 5 and shifts the lines below", &DoorSys,
     {{4, ""}, {5, "1"}, {20, "30"}}, nullptr,
     {{"NodeNumber", "1"}, {"FullName", "SPRINGFIELD, IL"}, {"Location", "217 555-0142"},
      {"Phone", "217 555-0199"}, {"SecurityLevel", "42"}, {"MinutesLeft", "30"}, {"AnsiEnabled", "0"},
      {"Alias", "00:00"}, {"ErrorCorrected", AsBefore}},
     nullptr},
    {"a shifted number step that meets a word is a read failure", &DoorSys, {{4, ""}, {5, "1"}}, nullptr, {},
     " ERROR: Could not read from file: R:\\DROP\\DOOR.SYS"},
    {"a node that does not fit 16 bits keeps its low 16 bits", &DoorSys, {{4, "65539"}, {15, "32768"}}, nullptr,
     {{"NodeNumber", "3"}, {"SecurityLevel", "-32768"}}, nullptr},
    {"a hexadecimal rate", &DoorSys, {{2, "$E100"}}, nullptr, {{"BaudRate", "57600"}}, nullptr},
    {"a file that stops after line 12 reads the rest as empty and 0", &DoorSys, {}, "COM1:\r\n2400\r\n8\r\n5\r\n"
     "Y\r\nY\r\nY\r\nY\r\nY\r\nJANE DOE\r\nDECATUR, IL\r\n217 555-0100\r\n",
     {{"ComPort", "1"}, {"BaudRate", "2400"}, {"NodeNumber", "5"}, {"FullName", "JANE DOE"},
      {"Location", "DECATUR, IL"}, {"Phone", "217 555-0100"}, {"SecurityLevel", "0"}, {"MinutesLeft", "0"},
      {"AnsiEnabled", "0"}, {"Alias", ""}},
     nullptr},
    {"an empty DOOR.SYS", &DoorSys, {}, "",
     {{"ComPort", "0"}, {"BaudRate", "0"}, {"NodeNumber", "0"}, {"FullName", ""}, {"Location", ""}, {"Phone", ""},
      {"SecurityLevel", "0"}, {"MinutesLeft", "0"}, {"AnsiEnabled", "0"}, {"Alias", ""}},
     nullptr},
    {"Ctrl-Z ends the readable text", &DoorSys, {}, "COM1:\r\n9600\r\n8\r\n2\x1A\r\nY\r\nJOHN\r\n",
     {{"ComPort", "1"}, {"BaudRate", "9600"}, {"NodeNumber", "2"}, {"FullName", ""}, {"Location", ""},
      {"Phone", ""}, {"SecurityLevel", "0"}, {"MinutesLeft", "0"}, {"AnsiEnabled", "0"}, {"Alias", ""}},
     nullptr},
    {"a name of 300 characters gives its first 255", &DoorSys, {{10, std::string(300, 'N')}}, nullptr,
     {{"FullName", std::string(255, 'N')}}, nullptr},
    {"binary garbage where a number stands is a read failure", &DoorSys, {}, "\xFF\xFE\xFD" "1\x7F\r\n\x80\x81\r\n", {},
     " ERROR: Could not read from file: R:\\DROP\\DOOR.SYS"},

    // DORINFO1.DEF
    {"COM0 and 0 BAUD give no port and no rate", &Dorinfo1Def, {{4, "COM0"}, {5, "0 BAUD,N,8,1"}}, nullptr,
     {{"ComPort", "0"}, {"BaudRate", "0"}}, nullptr},
    {"the rate is read whatever the port", &Dorinfo1Def, {{4, "COM0"}, {5, "2400 BAUD,N,8,1"}}, nullptr,
     {{"ComPort", "0"}, {"BaudRate", "2400"}}, nullptr},
    {"a rate with commas and no blank is no whole number", &Dorinfo1Def, {{5, "2400,N,8,1"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\DORINFO1.DEF"},
    {"an empty last name leaves the first name and a blank", &Dorinfo1Def, {{8, ""}}, nullptr,
     {{"FullName", "JOHN "}, {"Alias", "JOHN "}}, nullptr},
    {"the joined name is cut at 255 characters", &Dorinfo1Def, {{7, std::string(200, 'F')}, {8, std::string(200, 'L')}},
     nullptr,
     {{"FullName", std::string(200, 'F') + " " + std::string(54, 'L')},
      {"Alias", std::string(200, 'F') + " " + std::string(54, 'L')}},
     nullptr},
    {"graphics 0 is no ANSI", &Dorinfo1Def, {{10, "0"}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},

    // CALLINFO.BBS
    {"rate code 5 is a local call", &CallinfoBbs, {{2, "5"}}, nullptr, {{"BaudRate", "0"}}, nullptr},
    {"rate code 6 is 38400, as Synchronet writes it", &CallinfoBbs, {{2, "6"}}, nullptr, {{"BaudRate", "38400"}},
     nullptr},
    {"rate code 7 leaves the rate as it was", &CallinfoBbs, {{2, "7"}}, nullptr, {{"BaudRate", AsBefore}}, nullptr},
    {"rate code 0 is 2400", &CallinfoBbs, {{2, "0"}}, nullptr, {{"BaudRate", "2400"}}, nullptr},
    {"rate code 1 is 300", &CallinfoBbs, {{2, "1"}}, nullptr, {{"BaudRate", "300"}}, nullptr},
    {"rate code 2 is 1200", &CallinfoBbs, {{2, "2"}}, nullptr, {{"BaudRate", "1200"}}, nullptr},
    {"an empty rate line is code 0", &CallinfoBbs, {{2, ""}}, nullptr, {{"BaudRate", "2400"}}, nullptr},
    {"a letter as rate is code 0", &CallinfoBbs, {{2, "X"}}, nullptr, {{"BaudRate", "2400"}}, nullptr},
    {"3 and a blank is code 0", &CallinfoBbs, {{2, "3 "}}, nullptr, {{"BaudRate", "2400"}}, nullptr},
    {"a blank and 3 is code 3", &CallinfoBbs, {{2, " 3"}}, nullptr, {{"BaudRate", "9600"}}, nullptr},
    {"the code counts by its low 16 bits", &CallinfoBbs, {{2, "65539"}}, nullptr, {{"BaudRate", "9600"}}, nullptr},
    {"Normal Connection leaves ErrorCorrected as it was", &CallinfoBbs, {{33, "Normal Connection"}}, nullptr,
     {{"ErrorCorrected", AsBefore}}, nullptr},
    {"MONO is no ANSI", &CallinfoBbs, {{6, "MONO"}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},
    {"a bare digit as port, as WWIV writes it", &CallinfoBbs, {{29, "1"}}, nullptr, {{"ComPort", "1"}}, nullptr},
    {"a bare 0 as port names no port", &CallinfoBbs, {{29, "0"}}, nullptr, {{"ComPort", "0"}}, nullptr},
    {"a file that ends before line 2 gives 2400 and error correction", &CallinfoBbs, {}, "JANE DOE\r\n",
     {{"FullName", "JANE DOE"}, {"Alias", "JANE DOE"}, {"BaudRate", "2400"}, {"SecurityLevel", "0"},
      {"Location", ""}, {"MinutesLeft", "0"}, {"AnsiEnabled", "0"}, {"Phone", ""}, {"ComPort", "0"},
      {"ErrorCorrected", "1"}, {"NodeNumber", "0"}},
     nullptr},
    {"a word as security level is a read failure", &CallinfoBbs, {{4, "HIGH"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\CALLINFO.BBS!"},

    // SFDOORS.DAT
    {"True is not TRUE", &SfdoorsDat, {{10, "True"}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},
    {"FALSE on line 21 leaves ErrorCorrected as it was", &SfdoorsDat, {{21, "FALSE"}}, nullptr,
     {{"ErrorCorrected", AsBefore}}, nullptr},
    {"an empty line 6 takes the port from line 7 and shifts the lines below", &SfdoorsDat, {{6, ""}}, nullptr,
     {{"ComPort", "59"}, {"MinutesLeft", "-28636"}, {"AnsiEnabled", "0"}, {"SecurityLevel", "12"},
      {"ErrorCorrected", AsBefore}, {"NodeNumber", "-27136"}},
     nullptr},

    // CHAIN.TXT
    {"3600 seconds are 60 minutes", &ChainTxt, {{16, "3600"}}, nullptr, {{"MinutesLeft", "60"}}, nullptr},
    {"119 seconds are 1 minute", &ChainTxt, {{16, "119"}}, nullptr, {{"MinutesLeft", "1"}}, nullptr},
    {"59 seconds are 0 minutes", &ChainTxt, {{16, "59"}}, nullptr, {{"MinutesLeft", "0"}}, nullptr},
    {"-61 seconds are -1 minute", &ChainTxt, {{16, "-61"}}, nullptr, {{"MinutesLeft", "-1"}}, nullptr},
    {"seconds wrap to 16 bits before the division", &ChainTxt, {{16, "32768"}}, nullptr,
     {{"MinutesLeft", "-546"}}, nullptr},
    {"a decimal fraction of the seconds is dropped", &ChainTxt, {{16, "    2997.00"}}, nullptr,
     {{"MinutesLeft", "49"}}, nullptr},
    {"a point with no decimals is dropped too", &ChainTxt, {{16, "3600."}}, nullptr, {{"MinutesLeft", "60"}}, nullptr},
    {"a negative number of seconds with decimals", &ChainTxt, {{16, "-61.9"}}, nullptr, {{"MinutesLeft", "-1"}},
     nullptr},
    {"a fraction with letters is a read failure", &ChainTxt, {{16, "3540.00s"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\CHAIN.TXT!"},
    {"two points are a read failure", &ChainTxt, {{16, "3540.0.0"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\CHAIN.TXT!"},
    {"a fraction with no whole seconds is a read failure", &ChainTxt, {{16, ".50"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\CHAIN.TXT!"},
    {"hexadecimal seconds take no fraction", &ChainTxt, {{16, "$E10.00"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\CHAIN.TXT!"},
    {"another number of CHAIN.TXT takes no fraction", &ChainTxt, {{20, "38400.00"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\CHAIN.TXT!"},
    {"ANSI 0 is no ANSI", &ChainTxt, {{14, "0"}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},

    // TRIBBS.SYS
    {"an empty line 19 gives an empty alias", &TribbsSys, {{19, ""}}, nullptr, {{"Alias", ""}}, nullptr},
    {"N on line 16 leaves ErrorCorrected as it was", &TribbsSys, {{16, "N"}}, nullptr, {{"ErrorCorrected", AsBefore}},
     nullptr},
    {"a node of 300 characters is no number", &TribbsSys, {{11, std::string(300, '9')}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\TRIBBS.SYS!"},

    // DOOR32.SYS
    {"comm type 0 is a local call; the handle line is not looked at", &Door32Sys, {{1, "0"}, {2, "FAST"}}, nullptr,
     {{"ComPort", "0"}, {"BaudRate", "0"}}, nullptr},
    {"the serial handle is the port, by its low 16 bits", &Door32Sys, {{2, "65537"}}, nullptr, {{"ComPort", "1"}},
     nullptr},
    {"a serial call at rate 0 is a local caller on the port", &Door32Sys, {{3, "0"}}, nullptr, {{"BaudRate", "0"}},
     nullptr},
    {"emulation 0 is ASCII", &Door32Sys, {{10, "0"}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},
    {"emulation 1 is ANSI", &Door32Sys, {{10, "1"}}, nullptr, {{"AnsiEnabled", "1"}}, nullptr},
    {"emulation 2, Avatar, also speaks ANSI", &Door32Sys, {{10, "2"}}, nullptr, {{"AnsiEnabled", "1"}}, nullptr},
    {"emulation 4 also speaks ANSI", &Door32Sys, {{10, "4"}}, nullptr, {{"AnsiEnabled", "1"}}, nullptr},
    {"a negative emulation is ASCII", &Door32Sys, {{10, "-1"}}, nullptr, {{"AnsiEnabled", "0"}}, nullptr},
    {"comm type 3 is a bad file", &Door32Sys, {{1, "3"}}, nullptr, {}, " ERROR reading from file: R:\\DROP\\DOOR32.SYS!"},
    {"comm type -1 is a bad file", &Door32Sys, {{1, "-1"}}, nullptr, {}, " ERROR reading from file: R:\\DROP\\DOOR32.SYS!"},
    {"a word as comm type is a bad file", &Door32Sys, {{1, "TELNET"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\DOOR32.SYS!"},
    {"a word as security level is a bad file", &Door32Sys, {{8, "HIGH"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\DOOR32.SYS!"},
    {"a rate with decimals is a bad file", &Door32Sys, {{3, "19200.0"}}, nullptr, {},
     " ERROR reading from file: R:\\DROP\\DOOR32.SYS!"},
    {"a file that stops after the alias reads the rest as 0", &Door32Sys, {},
     "1\r\n1\r\n2400\r\nBBS\r\n1\r\nJANE DOE\r\nJane\r\n",
     {{"ComPort", "1"}, {"BaudRate", "2400"}, {"FullName", "JANE DOE"}, {"Alias", "Jane"}, {"SecurityLevel", "0"},
      {"MinutesLeft", "0"}, {"AnsiEnabled", "0"}, {"NodeNumber", "0"}},
     nullptr},
    {"an empty DOOR32.SYS is a local call with nothing known", &Door32Sys, {}, "",
     {{"ComPort", "0"}, {"BaudRate", "0"}, {"FullName", ""}, {"Alias", ""}, {"SecurityLevel", "0"},
      {"MinutesLeft", "0"}, {"AnsiEnabled", "0"}, {"NodeNumber", "0"}},
     nullptr},
};

TEST_F(DropFiles, LineFormatsFollowTheirRules)
{
    const Fields noFields;
    for (const LineCase& c : LineCases) {
        std::string content;
        const Fields* fixtureFields = &noFields;
        if (c.content != nullptr) {
            content = c.content;
        } else {
            std::vector<std::string> lines = SplitCrLf(Fixture(c.format->fixture));
            for (const auto& [number, text] : c.lineChanges)
                lines.at(number - 1) = text;
            content = JoinCrLf(lines);
            fixtureFields = &c.format->fields;
        }
        WriteFile(DropFile(c.format->diskName), content);
        for (const auto& [startName, start] : StartRecords) {
            DoorInfo = start;
            HostVideoReset();
            ConsoleInit();
            const std::string report = Run(c.format->reader);
            if (c.report != nullptr) {
                EXPECT_EQ(report, Mark + c.report) << c.name;
                continue;
            }
            EXPECT_EQ(report, "") << c.name;
            EXPECT_EQ(RecordFields(DoorInfo), Expected(start, {fixtureFields, &c.fields})) << c.name << ' ' << startName;
        }
    }
}

TEST_F(DropFiles, AMissingFileIsReportedWithTheUpperCasedDropPath)
{
    const std::vector<std::pair<void (*)(), std::string>> reports = {
        {ReadDoorSys, " ERROR: R:\\DROP\\DOOR.SYS not found!"},
        {ReadDorinfo1Def, " ERROR: R:\\DROP\\DORINFO1.DEF not found!"},
        {ReadCallinfoBbs, " ERROR: R:\\DROP\\CALLINFO.BBS not found!"},
        {ReadSfdoorsDat, " ERROR: R:\\DROP\\SFDOORS.DAT not found!"},
        {ReadChainTxt, " ERROR: R:\\DROP\\CHAIN.TXT not found!"},
        {ReadTribbsSys, " ERROR: R:\\DROP\\TRIBBS.SYS not found!"},
        {ReadPcboardSys, " ERROR: R:\\DROP\\PCBOARD.SYS not found!"},
        {ReadDoor32Sys, " ERROR: R:\\DROP\\DOOR32.SYS not found!"},
    };
    for (const auto& [reader, text] : reports) {
        HostVideoReset();
        ConsoleInit();
        EXPECT_EQ(Run(reader), Mark + text);
    }
}

// BBSes that write one DORINFO file a node name node n's DORINFOn.DEF.
TEST_F(DropFiles, ANodesOwnDorinfoFileIsReadWhenItIsTheOnlyOne)
{
    struct NodeFileCase {
        const char* name;
        std::vector<std::string> files;
        bool unreadable; // the files hold a word where the rate stands
        const char* report; // null: the file is read, and the call is on this node
        int node;
    };
    const std::string missing = " ERROR: R:\\DROP\\DORINFO1.DEF not found!";
    const std::vector<NodeFileCase> cases = {
        {"node 1's file wins", {"DORINFO1.DEF", "DORINFO3.DEF"}, false, nullptr, 1},
        {"the one other node's file names the node", {"DORINFO3.DEF"}, false, nullptr, 3},
        {"a node's file in small letters", {"dorinfo9.def"}, false, nullptr, 9},
        {"two nodes' files tell no caller", {"DORINFO2.DEF", "DORINFO5.DEF"}, false, missing.c_str(), 0},
        {"a letter is no node's digit", {"DORINFOA.DEF"}, false, missing.c_str(), 0},
        {"a node's file that does not read is named", {"DORINFO4.DEF"}, true,
         " ERROR reading from file: R:\\DROP\\DORINFO4.DEF", 0},
    };
    const std::string fixture = Fixture("dorinfo1_def/DORINFO1.DEF");
    for (const NodeFileCase& c : cases) {
        std::filesystem::remove_all(drive / "drop");
        MakeDirectories(drive / "drop");
        for (const std::string& file : c.files)
            WriteFile(DropFile(file), c.unreadable ? WithLines(fixture, {{5, "FAST"}}) : fixture);
        DoorInfo = StartRecord();
        HostVideoReset();
        ConsoleInit();
        const std::string report = Run(ReadDorinfo1Def);
        if (c.report != nullptr) {
            EXPECT_EQ(report, Mark + c.report) << c.name;
            continue;
        }
        EXPECT_EQ(report, "") << c.name;
        EXPECT_EQ(DoorInfo.NodeNumber, c.node) << c.name;
        EXPECT_EQ(AsStd(DoorInfo.FullName), "JOHN SMITH") << c.name;
    }
}

TEST_F(DropFiles, NamesAreFoundWhateverTheirCaseOnDisk)
{
    WriteFile(DropFile("tribbs.sys"), Fixture("tribbs_sys/TRIBBS.SYS"));
    WriteFile(DropFile("Chain.Txt"), Fixture("chain_txt/CHAIN.TXT"));
    EXPECT_EQ(Run(ReadTribbsSys), "");
    EXPECT_EQ(AsStd(DoorInfo.Alias), "Johnny");
    EXPECT_EQ(Run(ReadChainTxt), "");
    EXPECT_EQ(AsStd(DoorInfo.Alias), "JOHNNY");
}

// TRIBBS.SYS is looked for as tribbs.sys and opened as TRIBBS.SYS: with both
// on disk, the exact names decide which is read.
TEST_F(DropFiles, TribbsSysIsReadUnderItsUpperCaseName)
{
    const std::string fixture = Fixture("tribbs_sys/TRIBBS.SYS");
    WriteFile(DropFile("tribbs.sys"), WithLines(fixture, {{19, "Lower"}}));
    WriteFile(DropFile("TRIBBS.SYS"), WithLines(fixture, {{19, "Upper"}}));
    EXPECT_EQ(Run(ReadTribbsSys), "");
    EXPECT_EQ(AsStd(DoorInfo.Alias), "Upper");
}

// The telnet DOOR32.SYS with `handle` on line 2, under the name Linux
// packages give it.
std::string TelnetDoor32Sys(const std::string& handle)
{
    std::vector<std::string> lines = SplitCrLf(Fixture("door32_sys/door32.sys"));
    lines.at(1) = handle;
    return JoinCrLf(lines);
}

class Door32Telnet : public DropFiles {
protected:
    void TearDown() override
    {
        MachineReset();
        for (int fd : openedHere)
            close(fd);
        DropFiles::TearDown();
    }

    // A descriptor of this process that is not a connected stream socket.
    int Kept(int fd)
    {
        openedHere.push_back(fd);
        return fd;
    }

    std::vector<int> openedHere;
};

TEST_F(Door32Telnet, TheCallersSocketBecomesCom1)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    Kept(pair[1]);
    WriteFile(DropFile("door32.sys"), TelnetDoor32Sys(std::to_string(pair[0])));
    MachineReset();

    EXPECT_EQ(Run(ReadDoor32Sys), "");

    const Fields telnetCaller{{"ComPort", "1"},         {"BaudRate", "115200"}, {"FullName", "JOHN SMITH"},
                              {"Alias", "Johnny"},      {"SecurityLevel", "100"}, {"MinutesLeft", "59"},
                              {"AnsiEnabled", "1"},     {"NodeNumber", "3"}};
    EXPECT_EQ(RecordFields(DoorInfo), Expected(StartRecord(), {&telnetCaller}));
    EXPECT_NE(MachineUart(1), nullptr);
    EXPECT_EQ(MachineUart(2), nullptr);
}

TEST_F(Door32Telnet, ACom1SettingStaysAndTheHandleIsNotLookedAt)
{
    ProgramSettings settings = Settings();
    settings.comLinks[0] = "none";
    SetSettings(settings);
    WriteFile(DropFile("door32.sys"), TelnetDoor32Sys("-5"));
    MachineReset();

    EXPECT_EQ(Run(ReadDoor32Sys), "");
    EXPECT_EQ(DoorInfo.ComPort, 1);
    EXPECT_EQ(MachineUart(1), nullptr);
}

TEST_F(Door32Telnet, AHandleThatIsNoConnectedSocketIsReportedAndNothingIsAttached)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    Kept(pipeEnds[0]);
    Kept(pipeEnds[1]);
    const int unconnected = Kept(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int datagram = Kept(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const int closed = dup(pipeEnds[0]);
    close(closed);
    for (const std::string& handle : {std::to_string(pipeEnds[0]), std::to_string(unconnected),
                                      std::to_string(datagram), std::to_string(closed), std::string("-1"),
                                      std::string("2147483647")}) {
        WriteFile(DropFile("door32.sys"), TelnetDoor32Sys(handle));
        MachineReset();
        HostVideoReset();
        ConsoleInit();
        EXPECT_EQ(Run(ReadDoor32Sys), Mark + " ERROR: Handle " + handle + " in R:\\DROP\\DOOR32.SYS is not an open socket!")
            << handle;
        EXPECT_EQ(MachineUart(1), nullptr) << handle;
    }
}

TEST(FileExistence, AnEmptyNameIsNoFileWhateverTheFileSystemSays)
{
    TempDir drive;
    MountDrives({{'R', drive.path()}});
    WriteFile(drive / "door.sys", "COM1:\r\n");
    EXPECT_TRUE(FileExists(String::From("R:\\DOOR.SYS")));
    EXPECT_TRUE(FileExists(String::From("r:\\door.sys")));
    EXPECT_FALSE(FileExists(String::From("R:\\DORINFO1.DEF")));
    EXPECT_FALSE(FileExists(String::From("")));
    EXPECT_FALSE(FileExists(String::From("Q:\\DOOR.SYS")));
    MountDrives({});
}

struct TrimCase {
    std::string text;
    std::string trimmed;
};

TEST(TrimSpaces, RemovesBlanksAtBothEndsAndNothingElse)
{
    const std::vector<TrimCase> cases = {
        {"  JOHN SMITH   ", "JOHN SMITH"},
        {"JOHN  SMITH", "JOHN  SMITH"},
        {"     ", ""},
        {"", ""},
        {"\tJOHN\t", "\tJOHN\t"},
        {std::string("JOHN\0\0", 6), std::string("JOHN\0\0", 6)},
        {std::string(" \0 ", 3), std::string("\0", 1)},
        {std::string(255, ' '), ""},
    };
    for (const TrimCase& c : cases) {
        String text = AsString(c.text);
        TrimSpaces(text);
        EXPECT_EQ(AsStd(text), c.trimmed) << '"' << c.text << '"';
    }
}

// PCBOARD.SYS and USERS: the fixture's records with some bytes replaced.
struct RecordPatch {
    bool users; // a patch of USERS, else of PCBOARD.SYS
    std::size_t offset;
    std::string bytes;
};

struct PcboardCase {
    const char* name;
    std::vector<RecordPatch> patches;
    long pcboardSize; // cut PCBOARD.SYS to this size when not negative
    long usersSize;   // cut USERS to this size when not negative
    Fields fields;    // over the fixture's fields
    const char* report;
    std::string pcboardTail = {}; // appended to PCBOARD.SYS
};

const Fields PcboardFields = {
    {"ComPort", "1"},         {"ErrorCorrected", "1"},       {"NodeNumber", "3"},
    {"BaudRate", "14400"},    {"FullName", "JOHN SMITH"},    {"Alias", "JOHN SMITH"},
    {"Location", "SPRINGFIELD, IL"}, {"AnsiEnabled", "1"},   {"SecurityLevel", "100"},
    {"MinutesLeft", "59"},    {"Phone", "217 555-0142"},
};

std::string Word(uint16_t value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

constexpr std::size_t SecondRecord = 400;

const std::vector<PcboardCase> PcboardCases = {
    {"a PCBOARD.SYS of 127 bytes cannot be read", {}, 127, -1, {},
     " ERROR reading from file: R:\\DROP\\PCBOARD.SYS!"},
    {"bytes behind the first record are never looked at", {}, -1, -1, {}, nullptr, std::string(200, '\xEE')},
    {"record number 0 lies before USERS", {{false, 23, Word(0)}}, -1, -1, {},
     " ERROR reading from file: R:\\DROP\\USERS!"},
    {"record number 1 is the first record", {{false, 23, Word(1)}}, -1, -1,
     {{"Location", "SPRINGFIELD, IL"}, {"SecurityLevel", "110"}, {"Phone", "217 555-0100"}}, nullptr},
    {"the last whole record is read", {{false, 23, Word(3)}}, -1, -1,
     {{"Location", "DECATUR, IL"}, {"SecurityLevel", "20"}, {"Phone", "217 555-0177"}}, nullptr},
    {"a record number past the last record", {{false, 23, Word(4)}}, -1, -1, {},
     " ERROR reading from file: R:\\DROP\\USERS!"},
    {"a record that USERS holds only in part", {{false, 23, Word(3)}}, -1, 1199, {},
     " ERROR reading from file: R:\\DROP\\USERS!"},
    {"a record number above 32768 is a negative position", {{false, 23, Word(40000)}}, -1, -1, {},
     " ERROR reading from file: R:\\DROP\\USERS!"},
    {"an empty USERS", {}, -1, 0, {}, " ERROR reading from file: R:\\DROP\\USERS!"},
    {"a rate of digits and a blank", {{false, 18, "2400 "}}, -1, -1, {{"BaudRate", "2400"}}, nullptr},
    {"a rate with blanks in front", {{false, 18, "  300"}}, -1, -1, {{"BaudRate", "300"}}, nullptr},
    {"a rate that is a word is a local call", {{false, 18, "LOCAL"}}, -1, -1, {{"BaudRate", "0"}}, nullptr},
    {"a blank rate is a local call", {{false, 18, "     "}}, -1, -1, {{"BaudRate", "0"}}, nullptr},
    {"a hexadecimal rate", {{false, 18, "$3840"}}, -1, -1, {{"BaudRate", "14400"}}, nullptr},
    {"a name of blanks gives empty names", {{false, 84, std::string(25, ' ')}}, -1, -1,
     {{"FullName", ""}, {"Alias", ""}}, nullptr},
    {"a NUL ends the name", {{false, 84, std::string("JOHN SMITH") + std::string(15, '\0')}}, -1, -1,
     {{"FullName", "JOHN SMITH"}, {"Alias", "JOHN SMITH"}}, nullptr},
    {"blanks before the NUL are trimmed", {{false, 84, std::string(" JOHN SMITH  ") + std::string(12, '\0')}}, -1,
     -1, {{"FullName", "JOHN SMITH"}, {"Alias", "JOHN SMITH"}}, nullptr},
    {"a name that starts with a NUL is empty", {{false, 84, std::string(1, '\0') + "JOHN SMITH" + std::string(14, ' ')}},
     -1, -1, {{"FullName", ""}, {"Alias", ""}}, nullptr},
    {"a NUL ends the rate", {{false, 18, std::string("3840") + std::string(1, '\0')}}, -1, -1,
     {{"BaudRate", "3840"}}, nullptr},
    {"a location in USERS keeps its NUL bytes", {{true, 400 + 25, std::string("DECATUR") + std::string(17, '\0')}}, -1, -1,
     {{"Location", std::string("DECATUR") + std::string(17, '\0')}}, nullptr},
    {"port 2", {{false, 125, "2"}}, -1, -1, {{"ComPort", "2"}}, nullptr},
    {"a blank as port is -16", {{false, 125, " "}}, -1, -1, {{"ComPort", "-16"}}, nullptr},
    {"a byte 255 as port is 207", {{false, 125, "\xFF"}}, -1, -1, {{"ComPort", "207"}}, nullptr},
    {"the digit 3 as node is 51", {{false, 111, "3"}}, -1, -1, {{"NodeNumber", "51"}}, nullptr},
    {"a blank as node is 32", {{false, 111, " "}}, -1, -1, {{"NodeNumber", "32"}}, nullptr},
    {"the byte 255 as node is 255", {{false, 111, "\xFF"}}, -1, -1, {{"NodeNumber", "255"}}, nullptr},
    {"- and N are no error correction and no ANSI", {{false, 10, "-"}, {false, 11, "N"}}, -1, -1,
     {{"ErrorCorrected", "0"}, {"AnsiEnabled", "0"}}, nullptr},
    {"0 and y are no error correction and no ANSI", {{false, 10, "0"}, {false, 11, "y"}}, -1, -1,
     {{"ErrorCorrected", "0"}, {"AnsiEnabled", "0"}}, nullptr},
    {"minutes are a signed 16-bit number", {{false, 109, Word(0xFFFE)}}, -1, -1, {{"MinutesLeft", "-2"}}, nullptr},
    {"the security byte is 0 to 255", {{true, SecondRecord + 107, "\xF0"}}, -1, -1, {{"SecurityLevel", "240"}},
     nullptr},
    {"a location of 24 characters", {{true, SecondRecord + 25, std::string(24, 'L')}}, -1, -1,
     {{"Location", std::string(24, 'L')}}, nullptr},
    {"a phone of blanks", {{true, SecondRecord + 61, std::string(13, ' ')}}, -1, -1, {{"Phone", ""}}, nullptr},
};

TEST_F(DropFiles, PcboardSysAndUsersFollowTheirRules)
{
    const std::string pcboardFixture = Fixture("pcboard_sys/PCBOARD.SYS");
    const std::string usersFixture = Fixture("pcboard_sys/USERS");
    ASSERT_EQ(pcboardFixture.size(), 128u);
    ASSERT_EQ(usersFixture.size(), 1200u);
    for (const PcboardCase& c : PcboardCases) {
        std::string pcboard = pcboardFixture + c.pcboardTail;
        std::string users = usersFixture;
        for (const RecordPatch& patch : c.patches)
            (patch.users ? users : pcboard).replace(patch.offset, patch.bytes.size(), patch.bytes);
        if (c.pcboardSize >= 0)
            pcboard.resize(static_cast<std::size_t>(c.pcboardSize));
        if (c.usersSize >= 0)
            users.resize(static_cast<std::size_t>(c.usersSize));
        WriteFile(DropFile("PCBOARD.SYS"), pcboard);
        WriteFile(DropFile("USERS"), users);
        for (const auto& [startName, start] : StartRecords) {
            DoorInfo = start;
            HostVideoReset();
            ConsoleInit();
            const std::string report = Run(ReadPcboardSys);
            if (c.report != nullptr) {
                EXPECT_EQ(report, Mark + c.report) << c.name;
                continue;
            }
            EXPECT_EQ(report, "") << c.name;
            EXPECT_EQ(RecordFields(DoorInfo), Expected(start, {&PcboardFields, &c.fields})) << c.name << ' ' << startName;
        }
    }
}

TEST_F(DropFiles, PcboardSysReportsTheFirstOfItsSixTests)
{
    struct Setup {
        const char* name;
        bool pcboard;
        bool users;
        bool pcboardReadOnly;
        bool usersReadOnly;
        const char* report;
    };
    const std::vector<Setup> setups = {
        {"both missing: PCBOARD.SYS first", false, false, false, false, " ERROR: R:\\DROP\\PCBOARD.SYS not found!"},
        {"USERS missing", true, false, false, false, " ERROR: R:\\DROP\\USERS not found!"},
        {"read-only PCBOARD.SYS", true, true, true, false, " ERROR opening file:  R:\\DROP\\PCBOARD.SYS!"},
        {"read-only PCBOARD.SYS and USERS", true, true, true, true, " ERROR opening file:  R:\\DROP\\PCBOARD.SYS!"},
        {"read-only USERS", true, true, false, true, " ERROR opening file:  R:\\DROP\\USERS!"},
    };
    for (const Setup& s : setups) {
        TempDir dir;
        MountDrives({{'R', dir.path()}});
        MakeDirectories(dir / "drop");
        HostVideoReset();
        ConsoleInit();
        if (s.pcboard)
            WriteFile(dir / "drop/PCBOARD.SYS", Fixture("pcboard_sys/PCBOARD.SYS"));
        if (s.users)
            WriteFile(dir / "drop/USERS", Fixture("pcboard_sys/USERS"));
        if (s.pcboardReadOnly)
            chmod((dir / "drop/PCBOARD.SYS").c_str(), 0444);
        if (s.usersReadOnly)
            chmod((dir / "drop/USERS").c_str(), 0444);
        EXPECT_EQ(Run(ReadPcboardSys), Mark + s.report) << s.name;
    }
}

TEST_F(DropFiles, PcboardSysWritesNothing)
{
    WriteFile(DropFile("PCBOARD.SYS"), Fixture("pcboard_sys/PCBOARD.SYS"));
    WriteFile(DropFile("USERS"), Fixture("pcboard_sys/USERS"));
    EXPECT_EQ(Run(ReadPcboardSys), "");
    EXPECT_EQ(ReadFile(DropFile("PCBOARD.SYS")), Fixture("pcboard_sys/PCBOARD.SYS"));
    EXPECT_EQ(ReadFile(DropFile("USERS")), Fixture("pcboard_sys/USERS"));
}

} // namespace
