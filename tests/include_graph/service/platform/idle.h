#pragma once
// A platform service without its face file.
