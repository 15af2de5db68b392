// An LD_PRELOAD library for fault-injection tests: it numbers the program's
// file calls on one host directory and makes the chosen one fail.
//
//   VELLAMORE_FAULT_DIR   the directory whose files (and itself) are watched
//   VELLAMORE_FAULT_LOG   a file that gets one line per watched call:
//                         "<step> <call> <name>", name "." for the directory
//   VELLAMORE_FAULT_STEP  the step (from 1) that fails
//   VELLAMORE_FAULT_AT    or the first call of this kind on this name that
//                         fails ("open TNEW.DAT")
//   VELLAMORE_FAULT       how it fails: an errno name of NamedErrors below
//                         (the call returns -1 with that errno), short (a
//                         write puts half its bytes), lie (a write puts
//                         half its bytes and says it put them all, as a
//                         disk that fails only at a later flush), kill-before or
//                         kill-after (the process is killed before or after
//                         the real call), pause (the call waits
//                         VELLAMORE_FAULT_PAUSE_MS, 1500 unless set, then
//                         runs: a window for a test to act in the middle of
//                         the program's work)
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/file.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MaxWatched = 1024;

enum class Fault { None, Error, Short, Lie, KillBefore, KillAfter, Pause };

struct Settings {
    bool loaded = false;
    char directory[4096] = "";
    std::size_t directoryLength = 0;
    char log[4096] = "";
    long step = 0;
    char at[128] = "";
    Fault fault = Fault::None;
    int error = 0;
    long pauseMilliseconds = 1500;
};

Settings settings;

struct NamedError {
    const char* name;
    int value;
};

// The errno values a test may have a call fail with, by their names.
constexpr NamedError NamedErrors[] = {
    {"ENOENT", ENOENT}, {"ENOTDIR", ENOTDIR}, {"ELOOP", ELOOP},   {"EMFILE", EMFILE}, {"EACCES", EACCES},
    {"EXDEV", EXDEV},   {"EROFS", EROFS},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},
    {"ESTALE", ESTALE},
};
long stepCount = 0;
// The watched name of each open descriptor; empty when not watched.
char watched[MaxWatched][64];

template <typename Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Load()
{
    if (settings.loaded)
        return;
    settings.loaded = true;
    if (const char* directory = std::getenv("VELLAMORE_FAULT_DIR")) {
        std::snprintf(settings.directory, sizeof settings.directory, "%s", directory);
        settings.directoryLength = std::strlen(settings.directory);
    }
    if (const char* log = std::getenv("VELLAMORE_FAULT_LOG"))
        std::snprintf(settings.log, sizeof settings.log, "%s", log);
    if (const char* step = std::getenv("VELLAMORE_FAULT_STEP"))
        settings.step = std::atol(step);
    if (const char* at = std::getenv("VELLAMORE_FAULT_AT"))
        std::snprintf(settings.at, sizeof settings.at, "%s", at);
    const char* fault = std::getenv("VELLAMORE_FAULT");
    if (fault == nullptr)
        return;
    for (const NamedError& named : NamedErrors) {
        if (std::strcmp(fault, named.name) == 0) {
            settings.fault = Fault::Error;
            settings.error = named.value;
            return;
        }
    }
    if (std::strcmp(fault, "short") == 0) {
        settings.fault = Fault::Short;
    } else if (std::strcmp(fault, "lie") == 0) {
        settings.fault = Fault::Lie;
    } else if (std::strcmp(fault, "kill-before") == 0) {
        settings.fault = Fault::KillBefore;
    } else if (std::strcmp(fault, "kill-after") == 0) {
        settings.fault = Fault::KillAfter;
    } else if (std::strcmp(fault, "pause") == 0) {
        settings.fault = Fault::Pause;
        if (const char* pause = std::getenv("VELLAMORE_FAULT_PAUSE_MS"))
            settings.pauseMilliseconds = std::atol(pause);
    }
}

// The name inside the watched directory, "." for the directory itself, or
// null when the path is not watched.
const char* WatchedName(const char* path)
{
    Load();
    if (path == nullptr || settings.directoryLength == 0)
        return nullptr;
    if (std::strncmp(path, settings.directory, settings.directoryLength) != 0)
        return nullptr;
    const char* rest = path + settings.directoryLength;
    if (*rest == '\0')
        return ".";
    if (*rest != '/' || std::strchr(rest + 1, '/') != nullptr)
        return nullptr;
    return rest[1] == '\0' ? "." : rest + 1;
}

const char* WatchedFd(int fd)
{
    Load();
    if (fd < 0 || fd >= MaxWatched || watched[fd][0] == '\0')
        return nullptr;
    return watched[fd];
}

void Watch(int fd, const char* name)
{
    if (fd >= 0 && fd < MaxWatched)
        std::snprintf(watched[fd], sizeof watched[fd], "%s", name);
}

void Unwatch(int fd)
{
    if (fd >= 0 && fd < MaxWatched)
        watched[fd][0] = '\0';
}

void Log(long step, const char* call, const char* name)
{
    if (settings.log[0] == '\0')
        return;
    static auto realOpen = Real<int (*)(const char*, int, ...)>("open");
    static auto realWrite = Real<ssize_t (*)(int, const void*, size_t)>("write");
    static auto realClose = Real<int (*)(int)>("close");
    const int fd = realOpen(settings.log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%ld %s %s\n", step, call, name);
    realWrite(fd, line, static_cast<size_t>(length));
    realClose(fd);
}

// Numbers a watched call; the fault due now, or Fault::None.
Fault Step(const char* call, const char* name)
{
    const long step = ++stepCount;
    Log(step, call, name);
    if (settings.at[0] != '\0') {
        char here[128];
        std::snprintf(here, sizeof here, "%s %s", call, name);
        if (std::strcmp(here, settings.at) != 0)
            return Fault::None;
        settings.at[0] = '\0';
        settings.step = step;
    }
    if (step != settings.step)
        return Fault::None;
    if (settings.fault == Fault::KillBefore)
        kill(getpid(), SIGKILL);
    if (settings.fault == Fault::Pause) {
        // The whole pause, whatever signals come meanwhile.
        timespec left{settings.pauseMilliseconds / 1000, settings.pauseMilliseconds % 1000 * 1000000};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    return settings.fault;
}

void AfterCall(Fault fault)
{
    if (fault == Fault::KillAfter)
        kill(getpid(), SIGKILL);
}

template <typename Call>
auto Faulted(Fault fault, Call call) -> decltype(call())
{
    if (fault == Fault::Error) {
        errno = settings.error;
        return -1;
    }
    const auto result = call();
    const int saved = errno;
    AfterCall(fault);
    errno = saved;
    return result;
}

int OpenWatched(const char* path, int flags, mode_t mode, int (*real)(const char*, int, ...), const char* call)
{
    const char* name = WatchedName(path);
    if (name == nullptr)
        return real(path, flags, mode);
    char kept[64];
    std::snprintf(kept, sizeof kept, "%s", name);
    const Fault fault = Step(call, kept);
    const int fd = Faulted(fault, [&] { return real(path, flags, mode); });
    if (fd >= 0)
        Watch(fd, kept);
    return fd;
}

mode_t ModeArgument(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    return OpenWatched(path, flags, mode, real, "open");
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    return OpenWatched(path, flags, mode, real, "open");
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    const char* name = WatchedFd(fd);
    if (name == nullptr)
        return real(fd, buffer, count);
    const Fault fault = Step("read", name);
    return Faulted(fault, [&] { return real(fd, buffer, count); });
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    const char* name = WatchedFd(fd);
    if (name == nullptr)
        return real(fd, buffer, count);
    const Fault fault = Step("write", name);
    if (fault == Fault::Short && count > 1)
        return real(fd, buffer, count / 2);
    if (fault == Fault::Lie) {
        const ssize_t put = real(fd, buffer, count / 2);
        return put < 0 ? put : static_cast<ssize_t>(count);
    }
    return Faulted(fault, [&] { return real(fd, buffer, count); });
}

int fsync(int fd)
{
    static auto real = Real<int (*)(int)>("fsync");
    const char* name = WatchedFd(fd);
    if (name == nullptr)
        return real(fd);
    const Fault fault = Step("fsync", name);
    return Faulted(fault, [&] { return real(fd); });
}

int fdatasync(int fd)
{
    static auto real = Real<int (*)(int)>("fdatasync");
    const char* name = WatchedFd(fd);
    if (name == nullptr)
        return real(fd);
    const Fault fault = Step("fdatasync", name);
    return Faulted(fault, [&] { return real(fd); });
}

int flock(int fd, int operation)
{
    static auto real = Real<int (*)(int, int)>("flock");
    const char* name = WatchedFd(fd);
    if (name == nullptr)
        return real(fd, operation);
    const Fault fault = Step("flock", name);
    return Faulted(fault, [&] { return real(fd, operation); });
}

int close(int fd)
{
    static auto real = Real<int (*)(int)>("close");
    const char* name = WatchedFd(fd);
    if (name == nullptr)
        return real(fd);
    char kept[64];
    std::snprintf(kept, sizeof kept, "%s", name);
    Unwatch(fd);
    const Fault fault = Step("close", kept);
    if (fault == Fault::Error) {
        // The descriptor is gone even when close reports an error.
        real(fd);
        errno = settings.error;
        return -1;
    }
    return Faulted(fault, [&] { return real(fd); });
}

int unlink(const char* path)
{
    static auto real = Real<int (*)(const char*)>("unlink");
    const char* name = WatchedName(path);
    if (name == nullptr)
        return real(path);
    const Fault fault = Step("unlink", name);
    return Faulted(fault, [&] { return real(path); });
}

int rename(const char* from, const char* to)
{
    static auto real = Real<int (*)(const char*, const char*)>("rename");
    const char* name = WatchedName(from);
    if (name == nullptr)
        return real(from, to);
    const Fault fault = Step("rename", name);
    return Faulted(fault, [&] { return real(from, to); });
}

} // extern "C"
