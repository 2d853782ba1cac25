/*
 * Converts the author's document to HTML through LibreOffice and hands back the normalized text.
 * WORDHTML first refuses a document held by a live lock or one that cannot be opened for writing.
 * It then starts the office program with a private profile, checks its major version and exports a
 * copy named tw to HTML. The exported pictures move into tw.files; the HTML is normalized, written
 * to tw.html and split into style and text, after which the summary callback may cancel.
 */
#include "authoring/wordhtml.h"

#include "authoring/documentlock.h"
#include "authoring/normalize.h"
#include "authoring/officehtml.h"
#include "core/cp1251.h"
#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/state.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kv::authoring {

namespace fs = std::filesystem;
using kv::core::MSGMY;

namespace {

// Reads the file whole in binary mode; nothing when it cannot be opened.
std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> fail(std::string_view message) {
    MSGMY(message);
    return std::nullopt;
}

// False when the document cannot be opened for reading and writing (another program holds it, or it is gone).
bool openableForWriting(std::string_view docFile) {
    // Mode "r+b" never creates the file and needs write permission, so a missing or read-only
    // document also fails here.
    std::FILE* f = std::fopen(kv::core::fsPath(docFile).c_str(), "r+b");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
}

} // namespace

std::optional<std::string> WORDHTML(std::string_view docFile, std::string& style, const SummaryFn& summary,
                                    const OfficeOptions& options, std::string* note) {
    const DocumentLock lock = checkDocumentLock(docFile);
    if (lock.state == LockState::Held) {
        return fail(heldLockMessage(lock));
    }
    if (!openableForWriting(docFile)) {
        return fail("Файл теста открыт другой программой."_w);
    }
    // A stale lock is only reported after the document has proved openable.
    if (lock.state == LockState::Stale) {
        if (note != nullptr) {
            *note = staleLockNote(lock);
        } else {
            MSGMY(staleLockNote(lock));
        }
    }
    if (!kv::core::scratchFolderReady()) {
        return fail("Не удаётся создать временную папку для преобразования документа."_w);
    }
    const auto office = START_WORD(options);
    if (!office) {
        return fail("Не могу подключить LibreOffice (soffice)."_w);
    }
    const std::string tmp = kv::core::state().PATHTMP;
    OfficeProfile profile;
    profile.acquire(kv::core::fsPath(tmp));
    const auto version = officeMajorVersion(*office, options, profile.folder());
    if (!version) {
        return fail("Не могу подключить LibreOffice (soffice)."_w);
    }
    if (*version < kMinOfficeVersion) {
        return fail("Необходима версия LibreOffice 7.0 и выше."_w);
    }

    // The office suite works on a copy named "tw" plus the document's extension, so that its output is
    // "tw.html" whatever the document is called.
    const std::string name = kv::core::fileNameOf(docFile);
    // Example: "Test 1.docx" gives PATHTMP + "tw.docx"; a name without a dot gives plain "tw".
    const auto dot = name.rfind('.');
    const std::string copy = tmp + "tw" + (dot == std::string::npos ? std::string() : name.substr(dot));
    const std::string outFolder = tmp + "tw.export/";
    const fs::path htmlPath = kv::core::fsPath(tmp + "tw.html");
    const fs::path pictureFolder = kv::core::fsPath(tmp + "tw.files");
    std::error_code ec;
    // Earlier outputs are removed first so a failed export cannot leave an old tw.html or old
    // pictures behind.
    fs::remove(htmlPath, ec);
    fs::remove_all(pictureFolder, ec);
    if (!fs::copy_file(kv::core::fsPath(docFile), kv::core::fsPath(copy), fs::copy_options::overwrite_existing, ec)) {
        return fail("Файл теста открыт другой программой."_w);
    }
    const HtmlExport exported = exportHtml(*office, copy, outFolder, profile.folder(), options);
    // The copy is removed whether the export worked or not.
    fs::remove(kv::core::fsPath(copy), ec);
    if (!exported.error.empty()) {
        fs::remove_all(kv::core::fsPath(outFolder), ec);
        return fail(exported.error);
    }

    // The HTML is read and the pictures moved out before the export folder is deleted; failures of
    // single renames are not checked.
    const auto raw = readWhole(exported.htmlFile);
    fs::create_directory(pictureFolder, ec);
    for (const auto& picture : exported.pictures) {
        fs::rename(fs::path(exported.htmlFile).parent_path() / picture, pictureFolder / picture, ec);
    }
    fs::remove_all(kv::core::fsPath(outFolder), ec);
    // Tested only after cleanup, so the export folder is gone in both cases.
    if (!raw) {
        return fail("LibreOffice не смог сохранить документ в HTML."_w);
    }
    const std::string html = normalizeOfficeHtml(*raw, exported.pictures);
    {
        std::ofstream out(htmlPath, std::ios::binary | std::ios::trunc);
        out << html;
        if (!out) {
            return fail("Не удалось записать файл tw.html во временную папку."_w);
        }
    }

    NormalizedDocument doc = normalizeDocument(html);
    if (!doc.ok()) {
        return fail(doc.error);
    }
    // style is set before the summary runs, so it holds the new block even when the author
    // cancels.
    style = std::move(doc.style);
    if (summary && !summary(style, doc.text)) {
        return std::nullopt;
    }
    return std::move(doc.text);
}

} // namespace kv::authoring
