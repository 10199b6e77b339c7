// Programs that provoke processor faults on purpose (the fault translator's
// tests and the crash-test program): the faults must reach the engine's own
// signal handlers, so the address sanitizer, when it is built in, leaves
// those signals alone. Everything else it watches as in every program.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}
