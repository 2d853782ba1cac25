#pragma once
// The executable test builder: a copy of the program with the test's archive, settings record and protocol
// template stored as resources.

#include <functional>
#include <string>
#include <string_view>

namespace kv::core {
class DbTable;
}

namespace kv::authoring {

struct BuildOptions {
    std::string protocolTemplate; // path of the RTF protocol template; empty for none
    // Copies the author's choices into the settings record (CREATESETT); templatePresent says whether this
    // build embeds a protocol template. Null: the record is stored as it is, apart from P_ISET.
    std::function<void(core::DbTable& sett, bool templatePresent)> fillSettings;
    std::function<void()> pumpEvents; // lets pending window events run; may be null
    // Told the path of the built test after its success message; may be null.
    std::function<void(const std::string& builtFile)> built{};
};

// Builds PATHRESULT + baseName + "_" + n (the platform's executable suffix) from the working archive CFILEZIP.
// The program and its resources are written in one pass under a temporary name and get the numbered name only
// when complete: a failed resource step or a failed write leaves no test. True when the test was built.
bool CREATEEXE(std::string_view baseName, const BuildOptions& options);

// Builds from a sibling product's test file (".pkd").
bool CREATEFROMMT(std::string_view pkdPath, const BuildOptions& options);

} // namespace kv::authoring
