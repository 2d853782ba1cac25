#pragma once
// Resources of program files. A test program is the program file with a resource store appended to it
// (layout in resources.cpp); the program's own built-in resources are compiled in with the Qt resource
// system under ":/kvres/<TYPE>/<NAME>". A test's resources (archive, settings, protocol template) are read
// from the appended store only; GETRESTEXT, which reads the program's own texts, tries the appended store
// first and the built-in resources second. Result codes are those of each routine's failing step (0 = success).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::formats {

// Makes the compiled-in resources available (idempotent; every routine here calls it).
void initBuiltinResources();

// A resource compiled into the program, whatever the store appended to it holds.
std::optional<std::string> builtinResource(std::string_view name, std::string_view type);

// Path of the running program's own file.
std::string runningProgramPath();

// The bytes of a resource from the store appended to the module file (the running program when module is
// empty); built-in resources are not consulted. Names and types compare without regard to the case of Latin
// letters. Empty optional when there is no such resource.
std::optional<std::string> findResource(std::string_view module, std::string_view name, std::string_view type);

// One resource of a program file's appended store.
struct ResourceInfo {
    std::string name;
    std::string type;
    int language = 0;
    std::uint64_t size = 0;
};

// The resources appended to the program file at path, in store order (none when it has no store); empty
// optional when the file cannot be read.
std::optional<std::vector<ResourceInfo>> listResources(std::string_view path);

// Writes resource (CRESNAME, CRESTYPE) of CMODULE (empty: the running program) to CDSTFILE. Only the store
// appended to the module is read: a resource compiled into the program counts as missing (2).
// 1 module cannot be loaded, 2 no such resource, 3 cannot be loaded, 4 size 0, 5 cannot be locked,
// 6 CDSTFILE cannot be opened for writing, 7 writing fails.
int RESTOFILE(std::string_view CMODULE, std::string_view CRESNAME, std::string_view CRESTYPE,
              std::string_view CDSTFILE);

// Stores the content of CSRCFILE as resource (CRESNAME, CRESTYPE) of CEXEFILE.
// 1 source cannot be opened, 2 source empty, 3 source cannot be read, 4 update cannot be begun,
// 5 resource cannot be added, 6 update cannot be committed.
int FILETORES(std::string_view CEXEFILE, std::string_view CRESNAME, std::string_view CRESTYPE,
              std::string_view CSRCFILE);

// Stores CDATA (zero bytes included) as resource (CRESNAME, CRESTYPE) of CEXEFILE.
// 1 update cannot be begun, 2 resource cannot be added, 3 update cannot be committed.
int STRINGTORES(std::string_view CEXEFILE, std::string_view CRESNAME, std::string_view CRESTYPE,
                std::string_view CDATA);

// Text of a resource of the running program up to its first zero byte. On failure shows "FindResource" or
// "LoadResource" in a box titled "Error!" and returns empty text.
std::string GETRESTEXT(std::string_view CRESNAME, std::string_view CRESTYPE);

} // namespace kv::formats
