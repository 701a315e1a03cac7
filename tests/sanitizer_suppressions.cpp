// Leaks inside system libraries that the tests cannot reach: fontconfig keeps its caches for the
// life of the process. Leak checking reads this list when the program ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
