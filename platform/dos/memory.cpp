// The block operations that the compiler calls for copies and fills of
// records; the freestanding build has no C library to give them.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count)
{
    void* result = to;
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return result;
}

void* memmove(void* to, const void* from, size_t count)
{
    if (to <= from)
        return memcpy(to, from, count);
    void* result = to;
    unsigned char* last = static_cast<unsigned char*>(to) + count - 1;
    const unsigned char* source = static_cast<const unsigned char*>(from) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(source), "+c"(count) : : "memory");
    return result;
}

void* memset(void* to, int value, size_t count)
{
    void* result = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return result;
}

int memcmp(const void* a, const void* b, size_t count)
{
    const unsigned char* left = static_cast<const unsigned char*>(a);
    const unsigned char* right = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

}
