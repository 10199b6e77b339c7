// Sanitizer builds only: libraries opened at run time (the GL driver, SDL's
// back-ends) stay loaded to the end of the process. Unloaded, whatever they
// still hold would be reported as leaked with no name to tell whose it is;
// loaded, it stays reachable and our own leaks stand out.
extern "C" __attribute__((visibility("default"))) int dlclose(void*)
{
    return 0;
}
