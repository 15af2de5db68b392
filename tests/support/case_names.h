#pragma once
// Parameterised cases show as their names: each case type has a PrintTo that
// writes its name (gtest prints it for a failing case), and NameOfCase makes
// the test name from it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Letters and digits of a case's printed name; anything else becomes '_'.
inline std::string TestNameOf(const std::string& printed)
{
    std::string name;
    for (char ch : printed)
        name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    return name;
}

// Name generator for INSTANTIATE_TEST_SUITE_P: the case as its PrintTo shows it.
constexpr auto NameOfCase = [](const auto& info) { return TestNameOf(::testing::PrintToString(info.param)); };
