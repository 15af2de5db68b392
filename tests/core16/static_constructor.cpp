// Must be refused by the 16-bit check: a global whose value is only known at
// run time needs a static constructor.
int Seed();
int Value = Seed();
