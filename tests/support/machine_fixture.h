#pragma once
// A fresh virtual PC on the fake clock for each test, with the serial
// driver's state back at its start values.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual_pc/pc/machine.h"
#include "tests/support/program_end_trap.h"
#include "tests/support/scripted_link.h"

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets `nanoseconds` of model time pass and delivers what is due.
    static void Settle(uint64_t nanoseconds = 10'000'000);
    // The BIOS tick count, read without delivering interrupts.
    static uint32_t Ticks();
    // Ring contents from RxHead to RxTail, not consumed.
    static std::string RingContents();
};

// Driver state back to its initial values (port closed).
void ResetSerialDriver();
