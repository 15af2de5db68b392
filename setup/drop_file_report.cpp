#include "setup/drop_file_report.h"

#include "base/door_info.h"
#include "base/string_helpers.h"
#include "setup/setup_message.h"

namespace {

[[noreturn]] void Report(const char* stageText, const char* tail, const char* tailEnd)
{
    ReportSetupError(stageText, UpperCase(DoorInfo.DropPath), tail, tailEnd);
}

} // namespace

void ReportDropFileMissing(const char* fileName) { Report(" ERROR: ", fileName, " not found!"); }

void ReportDropFileOpenFailed(const char* fileName) { Report(" ERROR opening file:  ", fileName, "!"); }

void ReportDropFileReadFailed(const char* stageText, const char* fileName, const char* afterName)
{
    Report(stageText, fileName, afterName);
}
