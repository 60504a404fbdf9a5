// Built into the helper only when it runs under the address sanitizer
// (CRANZEL_SANITIZE_HELPER). The toolkit, its libraries and the engine keep objects
// for the life of the process and never free them (type systems, caches, the
// display's state): at exit those are not the helper's leaks. Leaks of memory that
// only the helper's own code allocated are still reported.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libharfbuzz.so\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n"
           "leak:libatk\n"
           "leak:libgstreamer\n"
           "leak:libdbus-1.so\n";
}
