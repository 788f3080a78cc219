// Compiles the precompiled header that the App test programs share; the program itself does nothing.
int main() { return 0; }
