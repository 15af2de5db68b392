/* An LD_PRELOAD library for the Windows tests: the clock calls with 64-bit
 * time that a 32-bit program built for it makes (Debian's 32-bit Wine
 * does), forwarded to the 32-bit-time calls, which libfaketime (preloaded
 * after this) catches; it catches only those. Built for i386, and for
 * x86-64 too, where nothing calls these, so that one LD_PRELOAD with the
 * loader's $LIB serves the 64-bit Wine and the 32-bit programs it starts. */
#include <stdint.h>
#include <sys/time.h>
#include <time.h>

/* glibc's 64-bit time records on a 32-bit system. */
struct Timespec64 {
    int64_t seconds;
    int32_t nanoseconds;
    int32_t padding;
};
struct Timeval64 {
    int64_t seconds;
    int64_t microseconds;
};

int __clock_gettime64(clockid_t clock, struct Timespec64* out)
{
    struct timespec now;
    const int status = clock_gettime(clock, &now);
    if (status == 0) {
        out->seconds = now.tv_sec;
        out->nanoseconds = (int32_t)now.tv_nsec;
        out->padding = 0;
    }
    return status;
}

int __gettimeofday64(struct Timeval64* out, void* zone)
{
    struct timeval now;
    const int status = gettimeofday(&now, zone);
    if (status == 0 && out != 0) {
        out->seconds = now.tv_sec;
        out->microseconds = now.tv_usec;
    }
    return status;
}

int64_t __time64(int64_t* out)
{
    const int64_t now = time(0);
    if (out != 0)
        *out = now;
    return now;
}
