// Must be refused by the 16-bit check: a 64-bit division needs a helper the
// DOS build does not link.
unsigned long long Divide(unsigned long long a, unsigned long long b) { return a / b; }
