// Compiles a precompiled header that other targets reuse; the object itself holds nothing.
int main() { return 0; }
