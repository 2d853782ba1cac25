#pragma once
// Unexpected run-time errors: an error window (or a message on stderr without a display), a record in
// "ErrorLog.htm" beside the executable while the error log is switched on, and the end of the process.

#include <string>
#include <string_view>

namespace kv::app {

// Installs the handlers for uncaught exceptions and fatal signals. Call once, early in main.
void installErrorHandlers();

// Appends one record to the error log "ErrorLog.htm" in the executable's folder when the log is on.
// trace is the chain of calling routines, one per line.
void writeErrorLog(std::string_view errorText, std::string_view details, std::string_view trace);

// Formats one HTML record of the error log (exposed for tests).
std::string formatErrorRecord(std::string_view errorText, std::string_view details, std::string_view trace);

} // namespace kv::app
