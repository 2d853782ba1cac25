// kvarton-cli: builds test programs from test documents without the authoring window.

#include "app/cli/clicommands.h"

#include <QCoreApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return kv::app::cli::run(args);
}
