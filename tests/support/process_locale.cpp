// Linked into the test programs that also run on a Russian desktop's locale: before any test, the process takes
// the locale its environment names, as Qt's application start does for the program. When the run asks for a
// locale by KV_TEST_LOCALE (the Russian run that CMake registers), a machine without it fails the run instead of
// passing it in the C locale.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const bool kApplied = [] {
    const char* wanted = std::getenv("KV_TEST_LOCALE");
    if (wanted && *wanted) {
        if (!std::setlocale(LC_ALL, wanted)) {
            std::fprintf(stderr, "the locale %s is missing (scripts/packages.sh generates it)\n", wanted);
            std::exit(1);
        }
        return true;
    }
    std::setlocale(LC_ALL, "");
    return true;
}();

} // namespace
