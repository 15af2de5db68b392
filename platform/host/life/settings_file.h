#pragma once
// The settings of a run: the environment's and the settings file's.
#include <string>
#include <vector>

#include "platform/host/life/settings.h"

// The settings for a run with the program's `arguments`: the environment's,
// and those of the file that VELLAMORE_SETTINGS names (which must be
// there) or of vellamore.ini beside the configuration file (the first
// argument, a DOS name found through the environment's drives) when there
// is one. Leaves the drives mounted as the environment maps them. Sets
// `error` for a setting the program cannot take or a file it cannot read.
HostSettings LoadSettings(const std::vector<std::string>& arguments, std::string& error);
