#include "setup/drop_file_report.h"

#include "runtime/program_end.h"
#include "screen/console.h"
#include "setup/config.h"
#include "base/door_info.h"
#include "setup/setup_message.h"

namespace {

[[noreturn]] void Report(const char* stageText, const char* tail, const char* tailEnd)
{
    WriteErrorStart();
    ConsoleWrite(stageText);
    ConsoleWrite(UpperCase(DoorInfo.DropPath));
    ConsoleWrite(tail);
    ConsoleWrite(tailEnd);
    WriteMessageEnd();
    EndProgram(ExitNormal);
}

} // namespace

void ReportDropFileMissing(const char* fileName) { Report(" ERROR: ", fileName, " not found!"); }

void ReportDropFileOpenFailed(const char* fileName) { Report(" ERROR opening file:  ", fileName, "!"); }

void ReportDropFileReadFailed(const char* stageText, const char* tail) { Report(stageText, tail, ""); }
