#pragma once
// Conversion of the author's document into the style block and the converted document text.

#include "authoring/office.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv::authoring {

// The project summary shown at the end of a conversion: gets the style block and the converted text and
// answers false when the author cancels. A null function counts as confirmed.
using SummaryFn = std::function<bool(std::string_view style, std::string_view text)>;

// Converts the document `docFile` (a path, core/fileio.h) through LibreOffice: the HTML goes to
// PATHTMP + "tw.html" and its pictures to PATHTMP + "tw.files/". Returns the converted document text and sets
// `style`; returns nothing after an error (already shown with MSGMY) or when the author cancels the summary.
// A document held by LibreOffice's lock file is refused; a stale lock file (see documentlock.h) is passed over,
// with a line that says so (Windows-1251): into `note` when given, else shown with MSGMY.
std::optional<std::string> WORDHTML(std::string_view docFile, std::string& style, const SummaryFn& summary = {},
                                    const OfficeOptions& options = OfficeOptions::defaults(),
                                    std::string* note = nullptr);

} // namespace kv::authoring
