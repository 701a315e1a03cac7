// Leaks inside system libraries that the desktop tests cannot reach: fontconfig keeps its caches
// for the life of the process, and the D-Bus library Qt's X11 platform loads keeps its own. Leak
// checking reads this list when the program ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
