// Faults the sanitizer build must report, one per argument: "mismatch" deletes an object of ours through a base
// without a virtual destructor (a new-delete type mismatch, which hooks.cpp must pass on to ASan),
// "float-cast" converts a double too large for an int, "unloaded-leak LIBRARY" loads a library that leaks and
// unloads it before the leak is reported.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

struct Base {
    int a = 1;
};

struct Derived : Base {
    double more[8] = {};
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "unloaded-leak") == 0) {
        void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
        auto leak = library ? reinterpret_cast<void (*)()>(dlsym(library, "kv_leak")) : nullptr;
        if (!leak) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 2;
        }
        leak();
        dlclose(library);
        return 0;
    }
    if (argc != 2) {
        return 2;
    }
    if (std::strcmp(argv[1], "mismatch") == 0) {
        Base* object = new Derived;
        delete object;
    } else if (std::strcmp(argv[1], "float-cast") == 0) {
        volatile double big = std::atof("1e20");
        volatile int narrowed = static_cast<int>(big);
        std::printf("%d\n", narrowed);
    } else {
        return 2;
    }
    std::puts("not reported");
    return 0;
}
