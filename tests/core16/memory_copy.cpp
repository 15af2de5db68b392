// Must be refused by the 16-bit check: the DOS build links no C library, so
// nothing defines memcpy.
extern "C" void* memcpy(void* to, const void* from, unsigned long count);

void Copy(char* to, const char* from, unsigned count) { memcpy(to, from, count); }
