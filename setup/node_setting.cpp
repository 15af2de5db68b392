#include "base/door_info.h"
#include "base/exit_codes.h"
#include "base/string_helpers.h"
#include "platform/process.h"
#include "runtime/program_end.h"
#include "setup/drop_files.h"
#include "setup/setup_message.h"

constinit DropFileFacts DropFileRead = {};

void ApplyNodeSetting()
{
    const int16_t setting = NodeSetting();
    if (setting == NodeSettingRefused) {
        WriteErrorStart();
        WriteMessageText(" ERROR: VELLAMORE_NODE is no node number from 1 to 255!");
        WriteMessageEnd();
        EndProgram(ExitBadSetting);
    }
    if (setting == NodeSettingUnset)
        return;
    if (!DropFileRead.namesNode) {
        DoorInfo.NodeNumber = setting;
        return;
    }
    if (setting == DoorInfo.NodeNumber)
        return;
    String note = DropFileRead.name;
    note.Append(" names node ");
    AppendDecimal(note, DoorInfo.NodeNumber);
    note.Append(", not VELLAMORE_NODE's ");
    AppendDecimal(note, setting);
    note.Append(": the file's node is given back");
    NoteForSysop(note);
}
