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
std::optional<std::string> WORDHTML(std::string_view docFile, std::string& style, const SummaryFn& summary = {},
                                    const OfficeOptions& options = OfficeOptions::defaults());

// True when the document cannot be converted now because another program has it open: LibreOffice's lock file
// ".~lock.<name>#" lies beside it, or it cannot be opened for reading and writing.
bool documentInUse(std::string_view docFile);

} // namespace kv::authoring
