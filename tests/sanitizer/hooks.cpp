// Run-time settings of the sanitizer build (KV_SANITIZE), linked into every program of that build: the default
// options of the address, undefined-behaviour and leak sanitizers, a filter for the one AddressSanitizer report
// that its own suppression files cannot name, a new-delete type mismatch (see new-delete.supp), and a dlclose
// that keeps every library loaded, so that a leak report can name the library of each frame.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifndef KV_SANITIZER_DIR
#error "KV_SANITIZER_DIR names the folder of the suppression files"
#endif

// Any report ends the program with a failure, so a test that meets one fails. The environment's ASAN_OPTIONS,
// UBSAN_OPTIONS and LSAN_OPTIONS come after these and may add to them (scripts/test-sanitized adds a log folder).
extern "C" const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" const char* __lsan_default_options() {
    return "suppressions=\"" KV_SANITIZER_DIR "/lsan.supp\":print_suppressions=0";
}

namespace {

constexpr int kMaxLibraries = 16;
constexpr std::size_t kMaxName = 128;
constexpr char kType[] = "new_delete_type_mismatch:";

struct Libraries {
    char names[kMaxLibraries][kMaxName] = {};
    int count = 0;
};

[[noreturn]] void fail(const char* what, const char* line) {
    std::fprintf(stderr, "%s/new-delete.supp: %s: %s\n", KV_SANITIZER_DIR, what, line);
    std::abort();
}

// The libraries of new-delete.supp; a line the filter does not understand stops the program rather than
// silently suppressing nothing.
Libraries readLibraries() {
    Libraries libraries;
    std::FILE* file = std::fopen(KV_SANITIZER_DIR "/new-delete.supp", "r");
    if (!file) {
        fail("cannot be read", "");
    }
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        line[std::strcspn(line, "#\r\n")] = '\0';
        char* begin = line + std::strspn(line, " \t");
        std::size_t length = std::strlen(begin);
        while (length > 0 && (begin[length - 1] == ' ' || begin[length - 1] == '\t')) {
            begin[--length] = '\0';
        }
        if (length == 0) {
            continue;
        }
        if (std::strncmp(begin, kType, sizeof kType - 1) != 0 || length == sizeof kType - 1) {
            fail("not a \"new_delete_type_mismatch:LIBRARY\" line", begin);
        }
        if (libraries.count == kMaxLibraries || length - (sizeof kType - 1) >= kMaxName) {
            fail("too many or too long names", begin);
        }
        std::strcpy(libraries.names[libraries.count++], begin + sizeof kType - 1);
    }
    std::fclose(file);
    return libraries;
}

const Libraries& libraries() {
    static const Libraries read = readLibraries();
    return read;
}

// Whether the code at pc lies in one of the named libraries (by the file name of its module).
bool inSuppressedLibrary(void* pc) {
    char path[4096];
    void* offset = nullptr;
    if (!pc || !__sanitizer_get_module_and_offset_for_pc(pc, path, sizeof path, &offset)) {
        return false;
    }
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const Libraries& list = libraries();
    for (int i = 0; i < list.count; ++i) {
        if (std::strcmp(name, list.names[i]) == 0) {
            return true;
        }
    }
    return false;
}

// A sized delete of p whose size differs from its allocation, by code of a named library, of an object
// allocated by code of a named library. Frame 0 of the allocation stack is operator new itself.
bool suppressedMismatch(void* p, std::size_t size, void* caller) {
    if (!__sanitizer_get_ownership(p) || __sanitizer_get_allocated_size(p) == size) {
        return false;
    }
    if (!inSuppressedLibrary(caller)) {
        return false;
    }
    void* allocation[2] = {};
    int thread = 0;
    return __asan_get_alloc_stack(p, allocation, 2, &thread) == 2 && inSuppressedLibrary(allocation[1]);
}

} // namespace

// Replaces the runtime's sized delete (a weak definition). A suppressed mismatch is freed by the unsized
// delete, which keeps every other check (double and invalid free, new/malloc mismatch). Everything else goes to
// the runtime's aligned sized delete with alignment 0, which is the call its plain sized delete makes: the same
// size check and the same report.
void operator delete(void* p, std::size_t size) noexcept {
    if (p && suppressedMismatch(p, size, __builtin_return_address(0))) {
        ::operator delete(p);
        return;
    }
    ::operator delete (p, size, std::align_val_t{0});
}

// Libraries stay loaded until the end of the process. A plug-in that a library unloads after it leaked (a
// GStreamer or Qt plug-in, a graphics driver) would otherwise leave frames that the leak report, written at the
// end of the process, shows as "<unknown module>": no suppression entry can name them, and a leak of a third-party
// plug-in would fail the run. The program exports this definition (--export-dynamic-symbol), so that the
// libraries' own calls reach it rather than the C library's.
extern "C" int dlclose(void*) {
    return 0;
}
