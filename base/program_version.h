#pragma once
// The program's version, as the title shows it and --version prints it.

constexpr char ProgramVersion[] = "1.00";
