// The program that compiles the tests' precompiled headers (testing/CMakeLists.txt); it does
// nothing.
int main() { return 0; }
