// AddressSanitizer's options for this executable alone, read before main: the Java VM takes
// SIGSEGV on purpose (implicit null checks, safepoint polls), so the VM's handler must get it,
// and what the VM still holds at exit is its heap, not a leak of ours.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"; }
