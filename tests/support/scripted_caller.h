#pragma once
// A caller on the door's line for end-to-end tests: it connects the way the
// link setting says, records every byte the door sends with its arrival
// time, and follows a short script of sends and a hang-up.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CallerStep {
    // The step begins once this has arrived (searched after the previous
    // step's match); empty: right after the previous step.
    std::string waitFor;
    // Then the caller waits this long,
    double delaySeconds = 0;
    // sends these bytes,
    std::string send;
    // runs this,
    std::function<void()> action;
    // and hangs up when told to.
    bool hangUp = false;
};

// The 12 bytes of the RIP query as the caller sees them.
extern const std::string RipQuery;

// Every telnet option request there is (WILL, WONT, DO, DONT for each of
// the 256 options), each as IAC, verb, option: what a caller who floods the
// negotiation sends over and over.
std::string TelnetNegotiationFlood();

// A step that answers the RIP query with these bytes.
inline CallerStep Answer(const std::string& bytes) { return CallerStep{RipQuery, 0, bytes, {}, false}; }
// A step that sends these bytes this long after the step before.
inline CallerStep Later(double seconds, const std::string& bytes) { return CallerStep{"", seconds, bytes, {}, false}; }

class ScriptedCaller {
public:
    // The caller waits on a loopback port; the door dials it with Setting().
    static std::unique_ptr<ScriptedCaller> WaitingForTheDoor(std::vector<CallerStep> script);
    // The door listens (Setting() is listen:127.0.0.1:N); the caller dials
    // until the door answers.
    static std::unique_ptr<ScriptedCaller> DialingTheDoor(std::vector<CallerStep> script);
    // The caller on a descriptor already connected to the door's line (one
    // end of a socket pair, one side of a pty pair); it takes it over.
    static std::unique_ptr<ScriptedCaller> OnDescriptor(int fd, std::vector<CallerStep> script);

    ~ScriptedCaller();
    ScriptedCaller(const ScriptedCaller&) = delete;
    ScriptedCaller& operator=(const ScriptedCaller&) = delete;

    // The VELLAMORE_COMn value that reaches this caller (socket modes).
    const std::string& Setting() const { return setting_; }

    // Waits until the door has closed the line (the door has ended), then
    // stops; call it after the run.
    void Finish();

    std::string Received() const;
    // Seconds from the connection to the arrival of the last byte of the
    // first `text` at or after byte `from`; negative when it never came.
    double ArrivalOf(const std::string& text, std::size_t from = 0) const;
    // Seconds from the connection to when step `index` acted; negative when it never did.
    double StepTime(std::size_t index) const;
    bool Connected() const { return connected_; }

private:
    enum class Mode { Accepting, Dialing, Descriptor };
    ScriptedCaller(Mode mode, std::vector<CallerStep> script);
    void Run();
    bool Connect();
    void RunDueSteps();
    double Now() const;

    Mode mode_;
    std::vector<CallerStep> script_;
    std::string setting_;
    int listener_ = -1;
    int port_ = 0;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::chrono::steady_clock::time_point start_;

    mutable std::mutex mutex_;
    std::string received_;
    std::vector<double> arrivals_;
    std::vector<double> stepTimes_;
    std::size_t nextStep_ = 0;
    std::size_t searchFrom_ = 0;
    double stepReadyAt_ = -1;
    bool hungUp_ = false;

    std::thread thread_;
};
