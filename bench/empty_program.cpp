// The peer of the program's start: a C++ program that does nothing.
int main() { return 0; }
