// Writes the default settings template "TPTL.dbf" that is compiled into the program:
//   kv_make_tptl resources/sett/TPTL.dbf
#include "formats/dbf.h"
#include "formats/settings.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.dbf\n", argv[0]);
        return 2;
    }
    return kv::formats::writeDbf(argv[1], kv::formats::defaultSettingsTable(), kv::formats::kTemplateDate) ? 0 : 1;
}
