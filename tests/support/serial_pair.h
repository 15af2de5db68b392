#pragma once
// Two linked ptys made by socat, a null-modem cable between two serial
// devices: the door opens one as its tty: line, the test is the caller on
// the other.
#include <string>
#include <sys/types.h>
#include <termios.h>

#include "tests/support/run_program.h"

class SerialPair {
public:
    // Starts socat and waits for both ends; Ready() tells whether they came.
    SerialPair();
    ~SerialPair();
    SerialPair(const SerialPair&) = delete;
    SerialPair& operator=(const SerialPair&) = delete;

    bool Ready() const;
    const std::string& DoorSide() const { return doorSide_; }
    const std::string& CallerSide() const { return callerSide_; }
    // The caller's end opened raw (-1 when it cannot be); the caller closes it.
    int OpenCallerSide() const;
    // The output speed the door's end is set to now (B0 when it cannot be read).
    speed_t DoorSideSpeed() const;
    // Ends socat: the line is gone for both ends.
    void Stop();

private:
    TempDir directory_;
    std::string doorSide_, callerSide_;
    pid_t socat_ = -1;
};
