// A shared library that loads but exports none of a server's entry points.
extern "C" int ComTestNothingHere() { return 0; }
