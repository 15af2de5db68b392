#pragma once
// A DOS name taken apart as both hosts' drives read it: the text DOS sees,
// its drive letter, whether it starts at the root, and its components. Knows
// no host: the Linux and the Windows drives map the parts to their paths.
#include <string>
#include <vector>

#include "base/short_string.h"

bool IsDosSeparator(char ch);
// Code page 437 letters above 127 stay as they are.
char AsciiUpper(char ch);

// DOS's current drive, which a name without a drive is on.
constexpr char CurrentDosDrive = 'C';

struct DosPath {
    std::string text; // at most 79 characters, ended by a NUL byte
    char drive = CurrentDosDrive; // upper case
    bool driveNamed = false;
    bool fromRoot = false;
    std::vector<std::string> components; // as named: "." and ".." still there
    // A name that ends in a separator names no file, as does a bare drive.
    bool namesNoFile = false;
};

DosPath SplitDosPath(const String& name);
// The components of a path, at either separator, empty ones left out.
std::vector<std::string> SplitComponents(const std::string& text);
// `start` with `named` added: "." stays, ".." goes up one level but never
// above the root the components count from.
std::vector<std::string> ResolveDots(std::vector<std::string> start, const std::vector<std::string>& named);
// The setting that maps the drive, VELLAMORE_DRIVE_<L>.
std::string DriveSetting(char drive);
