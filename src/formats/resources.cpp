// Resource store appended to a program file.
//
// Program loaders ignore bytes after the executable image, so resources are kept in a store appended to the
// end of the program file:
//
//   [program image][data of resource 1]...[data of resource n][directory][footer]
//
// Footer, the last 40 bytes of the file (integers little-endian):
//   offset  0, 8 bytes: store start, the offset of the first data block (= size of the program image)
//   offset  8, 8 bytes: directory offset
//   offset 16, 8 bytes: directory size in bytes
//   offset 24, 4 bytes: number of directory entries
//   offset 28, 4 bytes: layout version, 1
//   offset 32, 8 bytes: magic "KVRESTOR"
// Directory entry, one per resource, back to back:
//   2 bytes name length, the name; 2 bytes type length, the type; 2 bytes language;
//   8 bytes data offset (from the start of the file); 8 bytes data size.
// The directory ends right before the footer; every data block lies between the store start and the
// directory. A file whose tail does not satisfy all of this has no store (the whole file is the image).
//
// An update reads the current store, builds the complete new file beside the target and renames it over the
// target with the target's permission bits, so that a failed update leaves the target as it was. Names and
// types compare without regard to the case of Latin letters; a resource stored with the same name and type
// replaces the old one.

#include "formats/resources.h"

#include "core/atomicfile.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/qtext.h"
#include "core/text.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

static void kvInitResourcesOnce() {
    Q_INIT_RESOURCE(resources);
}

namespace kv::formats {

namespace {

constexpr std::size_t kFooterSize = 40;
constexpr std::string_view kMagic = "KVRESTOR";
constexpr std::uint32_t kVersion = 1;

struct DirEntry {
    std::string name;
    std::string type;
    std::uint16_t language = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct Store {
    std::uint64_t imageSize = 0; // bytes before the store (the whole file when there is none)
    std::vector<DirEntry> entries;
};

std::uint64_t getLe(std::string_view bytes, std::size_t pos, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    }
    return value;
}

void putLe(std::string& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

bool sameName(std::string_view a, std::string_view b) {
    return core::upper(a) == core::upper(b);
}

// The store of an open file of fileSize bytes; no entries when it has none or it is damaged.
Store readStore(std::istream& file, std::uint64_t fileSize) {
    Store store;
    store.imageSize = fileSize;
    if (fileSize < kFooterSize) {
        return store;
    }
    std::string footer(kFooterSize, '\0');
    file.clear();
    file.seekg(static_cast<std::streamoff>(fileSize - kFooterSize));
    if (!file.read(footer.data(), kFooterSize) || std::string_view(footer).substr(32) != kMagic) {
        return store;
    }
    const std::uint64_t start = getLe(footer, 0, 8);
    const std::uint64_t dirOffset = getLe(footer, 8, 8);
    const std::uint64_t dirSize = getLe(footer, 16, 8);
    const std::uint64_t count = getLe(footer, 24, 4);
    const std::uint64_t limit = fileSize - kFooterSize;
    if (getLe(footer, 28, 4) != kVersion || dirOffset > limit || start > dirOffset || dirSize != limit - dirOffset) {
        return store;
    }
    std::string dir(static_cast<std::size_t>(dirSize), '\0');
    file.seekg(static_cast<std::streamoff>(dirOffset));
    if (!file.read(dir.data(), static_cast<std::streamsize>(dir.size()))) {
        return store;
    }
    std::vector<DirEntry> entries;
    std::size_t pos = 0;
    auto take = [&](std::size_t n) { return pos + n <= dir.size(); };
    for (std::uint64_t i = 0; i < count; ++i) {
        DirEntry entry;
        if (!take(2)) {
            return store;
        }
        std::size_t len = getLe(dir, pos, 2);
        pos += 2;
        if (!take(len + 2)) {
            return store;
        }
        entry.name = dir.substr(pos, len);
        pos += len;
        len = getLe(dir, pos, 2);
        pos += 2;
        if (!take(len + 2 + 16)) {
            return store;
        }
        entry.type = dir.substr(pos, len);
        pos += len;
        entry.language = static_cast<std::uint16_t>(getLe(dir, pos, 2));
        entry.offset = getLe(dir, pos + 2, 8);
        entry.size = getLe(dir, pos + 10, 8);
        pos += 18;
        if (entry.offset < start || entry.offset > dirOffset || entry.size > dirOffset - entry.offset) {
            return store;
        }
        entries.push_back(std::move(entry));
    }
    if (pos != dir.size()) {
        return store;
    }
    store.imageSize = start;
    store.entries = std::move(entries);
    return store;
}

std::optional<std::uint64_t> fileSizeOf(std::istream& file) {
    file.seekg(0, std::ios::end);
    const auto end = file.tellg();
    if (end < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(end);
}

struct Lookup {
    int code = 0; // 0 found, 1 module cannot be loaded, 2 no such resource, 3 cannot be loaded
    std::string data;
};

} // namespace

std::optional<std::string> builtinResource(std::string_view name, std::string_view type) {
    initBuiltinResources();
    for (const bool upperCase : {false, true}) {
        const std::string path = ":/kvres/" + (upperCase ? core::upper(type) : std::string(type)) + "/" +
                                 (upperCase ? core::upper(name) : std::string(name));
        QFile file(QString::fromLatin1(path.data(), static_cast<qsizetype>(path.size())));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
    }
    return std::nullopt;
}

namespace {

// Looks a resource up in the store appended to the module file (the running program when module is empty).
// withBuiltin adds the running program's compiled-in resources as a second source: only the program's own
// texts are read that way, never a test's resources, so that a test program that lacks a resource of its
// test does not pick up the authoring tool's template in its place.
Lookup lookup(std::string_view module, std::string_view name, std::string_view type, bool withBuiltin) {
    const bool self = module.empty();
    const std::string path = self ? runningProgramPath() : std::string(module);
    Lookup result;
    std::ifstream file(core::fsPath(path), std::ios::binary);
    std::optional<std::uint64_t> size;
    if (file) {
        size = fileSizeOf(file);
    }
    if (!size) {
        if (!self) {
            result.code = 1;
            return result;
        }
    } else {
        const Store store = readStore(file, *size);
        for (const auto& entry : store.entries) {
            if (sameName(entry.name, name) && sameName(entry.type, type)) {
                result.data.assign(static_cast<std::size_t>(entry.size), '\0');
                file.clear();
                file.seekg(static_cast<std::streamoff>(entry.offset));
                if (!file.read(result.data.data(), static_cast<std::streamsize>(entry.size))) {
                    result.data.clear();
                    result.code = 3;
                }
                return result;
            }
        }
    }
    if (self && withBuiltin) {
        if (auto builtin = builtinResource(name, type)) {
            result.data = std::move(*builtin);
            return result;
        }
    }
    result.code = 2;
    return result;
}

// A resource update of one program file: begun by reading its store, committed by writing the new file
// beside it and renaming it over the target.
class Update {
public:
    // False when the target is missing, unreadable or, when it is to be rewritten, read-only.
    bool begin(std::string_view target, bool rewrite = true) {
        // A target given by a symbolic link is updated where the link leads: the new file is written beside the
        // real file and renamed over it, and the link stays a link.
        std::error_code ec;
        path_ = std::filesystem::canonical(core::fsPath(target), ec);
        if (ec) {
            return false;
        }
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return false;
        }
        // No write bit at all counts as the read-only attribute, whoever runs the program.
        if (rewrite && ((st.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0)) {
            return false;
        }
        mode_ = st.st_mode & 07777;
        std::ifstream file(path_, std::ios::binary);
        const auto size = file ? fileSizeOf(file) : std::nullopt;
        if (!size) {
            return false;
        }
        const Store store = readStore(file, *size);
        imageSize_ = store.imageSize;
        for (const auto& entry : store.entries) {
            Resource res{entry.name, entry.type, entry.language, std::string(entry.size, '\0')};
            file.clear();
            file.seekg(static_cast<std::streamoff>(entry.offset));
            if (!file.read(res.data.data(), static_cast<std::streamsize>(entry.size))) {
                return false;
            }
            resources_.push_back(std::move(res));
        }
        return true;
    }

    // Adds a resource with language 0 or replaces the one of the same name and type.
    bool add(std::string_view name, std::string_view type, std::string_view data) {
        if (name.empty() || type.empty() || name.size() > 0xFFFF || type.size() > 0xFFFF) {
            return false;
        }
        for (auto& res : resources_) {
            if (sameName(res.name, name) && sameName(res.type, type)) {
                res.name = name;
                res.type = type;
                res.language = 0;
                res.data = data;
                return true;
            }
        }
        resources_.push_back(Resource{std::string(name), std::string(type), 0, std::string(data)});
        return true;
    }

    // Writes the program image and the new store to out.
    bool writeTo(core::AtomicFile& out) const { return copyImage(out) && out.write(buildTail()); }

    // Writes the new file beside the target and renames it over the target with the target's permission bits.
    bool commit() {
        core::AtomicFile out;
        return out.open(path_.parent_path(), path_.filename().string()) && writeTo(out) && out.commit(path_, mode_);
    }

private:
    struct Resource {
        std::string name;
        std::string type;
        std::uint16_t language = 0;
        std::string data;
    };

    bool copyImage(core::AtomicFile& out) const {
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            return false;
        }
        std::vector<char> buffer(1 << 20);
        std::uint64_t left = imageSize_;
        while (left > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (!in.read(buffer.data(), static_cast<std::streamsize>(n)) ||
                !out.write(std::string_view(buffer.data(), n))) {
                return false;
            }
            left -= n;
        }
        return true;
    }

    // Data blocks, directory and footer of the new store.
    std::string buildTail() const {
        std::string tail;
        std::string dir;
        std::uint64_t offset = imageSize_;
        for (const auto& res : resources_) {
            tail += res.data;
            putLe(dir, res.name.size(), 2);
            dir += res.name;
            putLe(dir, res.type.size(), 2);
            dir += res.type;
            putLe(dir, res.language, 2);
            putLe(dir, offset, 8);
            putLe(dir, res.data.size(), 8);
            offset += res.data.size();
        }
        tail += dir;
        putLe(tail, imageSize_, 8);
        putLe(tail, offset, 8);
        putLe(tail, dir.size(), 8);
        putLe(tail, resources_.size(), 4);
        putLe(tail, kVersion, 4);
        tail += kMagic;
        return tail;
    }

    std::filesystem::path path_;
    mode_t mode_ = 0644;
    std::uint64_t imageSize_ = 0;
    std::vector<Resource> resources_;
};

} // namespace

void initBuiltinResources() {
    static std::once_flag once;
    std::call_once(once, [] { kvInitResourcesOnce(); });
}

std::string runningProgramPath() {
    // The link the kernel keeps gives the file's own bytes, whatever its characters.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        return core::fromFsPath(exe);
    }
    if (QCoreApplication::instance() != nullptr) {
        return core::pathFromQString(QCoreApplication::applicationFilePath());
    }
    return {};
}

std::optional<std::string> findResource(std::string_view module, std::string_view name, std::string_view type) {
    Lookup found = lookup(module, name, type, false);
    if (found.code != 0) {
        return std::nullopt;
    }
    return std::move(found.data);
}

std::optional<std::vector<ResourceInfo>> listResources(std::string_view path) {
    std::ifstream file(core::fsPath(path), std::ios::binary);
    const auto size = file ? fileSizeOf(file) : std::nullopt;
    if (!size) {
        return std::nullopt;
    }
    std::vector<ResourceInfo> list;
    for (const auto& entry : readStore(file, *size).entries) {
        list.push_back(ResourceInfo{entry.name, entry.type, entry.language, entry.size});
    }
    return list;
}

int RESTOFILE(std::string_view CMODULE, std::string_view CRESNAME, std::string_view CRESTYPE,
              std::string_view CDSTFILE) {
    const Lookup found = lookup(CMODULE, CRESNAME, CRESTYPE, false);
    if (found.code != 0) {
        return found.code;
    }
    if (found.data.empty()) {
        return 4;
    }
    std::ofstream out(core::fsPath(CDSTFILE), std::ios::binary | std::ios::trunc);
    if (!out) {
        return 6;
    }
    out.write(found.data.data(), static_cast<std::streamsize>(found.data.size()));
    out.close();
    return out ? 0 : 7;
}

int FILETORES(std::string_view CEXEFILE, std::string_view CRESNAME, std::string_view CRESTYPE,
              std::string_view CSRCFILE) {
    std::ifstream src(core::fsPath(CSRCFILE), std::ios::binary);
    if (!src || !core::fileExists(CSRCFILE)) {
        return 1;
    }
    const auto size = fileSizeOf(src);
    if (!size) {
        return 3;
    }
    if (*size == 0) {
        return 2;
    }
    std::string data(static_cast<std::size_t>(*size), '\0');
    src.seekg(0);
    if (!src.read(data.data(), static_cast<std::streamsize>(data.size()))) {
        return 3;
    }
    Update update;
    if (!update.begin(CEXEFILE)) {
        return 4;
    }
    if (!update.add(CRESNAME, CRESTYPE, data)) {
        return 5;
    }
    return update.commit() ? 0 : 6;
}

int STRINGTORES(std::string_view CEXEFILE, std::string_view CRESNAME, std::string_view CRESTYPE,
                std::string_view CDATA) {
    Update update;
    if (!update.begin(CEXEFILE)) {
        return 1;
    }
    if (!update.add(CRESNAME, CRESTYPE, CDATA)) {
        return 2;
    }
    return update.commit() ? 0 : 3;
}

int writeProgramWithResources(std::string_view program, const std::vector<NewResource>& added, core::AtomicFile& out) {
    Update update;
    if (!update.begin(program, false)) {
        return 1;
    }
    for (const auto& res : added) {
        if (!update.add(res.name, res.type, res.data)) {
            return 2;
        }
    }
    return update.writeTo(out) ? 0 : 3;
}

std::string GETRESTEXT(std::string_view CRESNAME, std::string_view CRESTYPE) {
    const Lookup found = lookup({}, CRESNAME, CRESTYPE, true);
    if (found.code != 0) {
        core::stopBox(found.code == 3 ? "LoadResource" : "FindResource", "Error!");
        return {};
    }
    return found.data.substr(0, found.data.find('\0'));
}

} // namespace kv::formats
