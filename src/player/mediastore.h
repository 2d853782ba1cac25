#pragma once
// The media files of the loaded test (pictures, sounds, plans) stay inside its container file until they are
// used: a test with a hundred thousand entries loads without writing a hundred thousand files. A file is
// written into the scratch folder PATHTMP under its entry name the first time a page that refers to it is
// shown or the player opens it, and stays there until the folder is emptied.

#include "formats/archive.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::player {

// Makes the entries of archive the media of the loaded test: the first entry of each name in names (entries
// of the table after the comment), looked up by name later. Replaces what an earlier load kept.
void setMediaSource(const std::string& archive, const std::vector<formats::ArhEntry>& table,
                    const std::vector<std::string>& names);
void clearMediaSource();

// Writes the media file of that entry name into PATHTMP unless it is there already. False when the name is
// no media entry of the loaded test, or the file cannot be read or written.
bool extractMedia(std::string_view cp1251Name);

// Writes every media file an HTML text refers to (by its name as an attribute value or inside url(...)).
void extractMediaOf(std::string_view html);

// The bytes of a media file, read from the container file without writing anything.
std::optional<std::string> mediaContent(std::string_view cp1251Name);

} // namespace kv::player
