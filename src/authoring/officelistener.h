#pragma once
// A LibreOffice kept running while the program runs, so that a conversion does not pay for LibreOffice's start.
// soffice.bin runs headless as a listener on a private pipe, with a profile of its own; a small helper on
// LibreOffice's Python binding (python3-uno) connects to it and converts documents on request, talking to the
// program over its standard input and output. Both run in process groups of their own and die with the program
// (a parent-death signal), also when the program is killed.
//
// A conversion that does not answer within the time limit, or a listener or helper that died (also one the helper
// finds gone before this program sees it end), is ended and the listener started again once; when that fails too
// the caller converts with the one-shot "--convert-to" run.

#include "authoring/office.h"

#include <filesystem>
#include <memory>
#include <string>

class QProcess;

namespace kv::authoring {

class OfficeListener {
public:
    OfficeListener();
    ~OfficeListener(); // ends the listener and the helper
    OfficeListener(const OfficeListener&) = delete;
    OfficeListener& operator=(const OfficeListener&) = delete;

    // Starts the listener and the helper in the background (returns at once). scratch is the folder for the
    // listener's own temporary files and, when no cached profile is free, its profile. False when it cannot be
    // started here (no soffice.bin beside the office program, no Python with the binding).
    bool start(const Office& office, const std::filesystem::path& scratch, const OfficeOptions& options);

    // Converts the document to the HTML file (UTF-8 paths), waiting for the listener to be ready first. False when
    // the listener could not do it, also after one restart; the caller then converts without it. The reason of
    // the last failure is in lastError().
    bool convert(const std::filesystem::path& document, const std::filesystem::path& html);

    // Ends the listener and the helper now.
    void stop();

    bool running() const;
    // Process id of the soffice.bin listener (0 when none runs).
    long long listenerPid() const;
    const std::string& lastError() const { return error_; }

private:
    bool launch();
    bool waitReady();
    bool request(const std::string& line, std::string& reply);

    Office office_;
    OfficeOptions options_;
    std::filesystem::path scratch_;
    std::unique_ptr<OfficeProfile> profile_;
    std::unique_ptr<QProcess> soffice_;
    std::unique_ptr<QProcess> helper_;
    int sofficeGroup_ = 0; // process groups recorded for them (core/childgroups.h)
    int helperGroup_ = 0;
    std::string pipeName_;
    bool ready_ = false;
    bool broken_ = false; // failed after its restart: not used again
    int launches_ = 0;
    std::string error_;
};

// The Python interpreter that has LibreOffice's binding: Debian's /usr/bin/python3, else python3 in PATH.
std::string unoPython();

} // namespace kv::authoring
