// A plug-in that leaks 128 bytes from realloc, as some third-party plug-ins do, for the sanitizer self-test.
#include <cstdlib>

extern "C" __attribute__((visibility("default"), noinline)) void kv_leak() {
    static void* volatile kept = nullptr;
    kept = std::realloc(nullptr, 128);
    kept = nullptr;
}
