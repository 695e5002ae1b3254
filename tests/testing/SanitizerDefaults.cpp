// Sanitizer settings compiled into every test program, so that a test run the same way from
// ctest, from a debugger or by hand. The runtimes ask for these at start-up; the environment's
// ASAN_OPTIONS and friends still override them.

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:detect_stack_use_after_return=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks inside system libraries that hold their allocations until the process exits.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libgio\n"
           "leak:libQt6Core\n"
           "leak:libQt6Gui\n"
           "leak:libQt6Widgets\n"
           "leak:libQt6DBus\n"
           "leak:libmpv\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libasound\n"
           "leak:libpulse\n"
           "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:swrast_dri\n"
           "leak:libicuuc\n"
           "leak:libx265\n"; // the HEVC encoder behind the tests' HEIC pictures
}

} // extern "C"
