#pragma once
// The settings of a run on Windows: the environment's and the settings
// file's (platform/host/life/settings.h), the drives left mounted as the
// environment maps them.
#include <string>
#include <vector>

#include "platform/host/life/settings.h"

HostSettings LoadSettings(const std::vector<std::string>& arguments, std::string& error);
