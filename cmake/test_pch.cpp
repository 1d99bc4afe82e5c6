// The program that builds the shared precompiled headers of the test programs
// (cmake/vuro.cmake); it does nothing itself.
int main() { return 0; }
