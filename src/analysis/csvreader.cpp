/*
 * Streams a CSV file into records while keeping only the unfinished part of the file in memory.
 * The constructor opens the file, reads the first chunk, steps over a byte-order mark and picks
 * the separator from the heading line. After that, next() calls parse() until it yields a
 * non-blank record or atEnd() finds the file used up. parse() copies each record's field text into
 * fieldText_ and its end offsets into fieldEnds_, then hands out views into fieldText_. fill()
 * appends chunks and drops everything before recordStart_, so recordStart_ must mark the first
 * byte of whatever record is still being read.
 */
#include "analysis/csvreader.h"

#include "core/fileio.h"

namespace kv::analysis {

namespace {
// Each fill() reads up to 1 MiB more. A record may straddle several reads, because the buffer
// keeps everything from recordStart_ on.
constexpr std::size_t kChunk = 1 << 20;
}

CsvReader::CsvReader(const std::string& path, CsvLimits limits) : limits_(limits) {
    file_.open(core::fsPath(path), std::ios::binary);
    // On a failed open the reader is at its end at once, so next() returns false without touching
    // the file.
    opened_ = file_.is_open();
    if (!opened_) {
        eof_ = true;
        return;
    }
    fill();
    // compare() on a buffer shorter than three bytes compares only what is there and reports a
    // difference, so an empty or tiny file is not misread as starting with the mark.
    if (buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        pos_ = 3;
    }
    // The heading line decides the separator: the program's tables and their headings hold no ";" but as one.
    bool quoted = false;
    // Only the first line of the first chunk is scanned, and separators inside quotes are skipped.
    // The first ';' or ',' found wins: for a heading "a,b;c" the separator is ','. A heading with
    // neither keeps the default ';'.
    for (std::size_t i = pos_; i < buffer_.size() && buffer_[i] != '\n'; ++i) {
        if (buffer_[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && (buffer_[i] == ';' || buffer_[i] == ',')) {
            separator_ = buffer_[i];
            break;
        }
    }
}

bool CsvReader::fill() {
    if (eof_) {
        return false;
    }
    // What lies before the current record is done with.
    if (recordStart_ > 0) {
        buffer_.erase(0, recordStart_);
        pos_ -= recordStart_;
        recordStart_ = 0;
    }
    const std::size_t had = buffer_.size();
    // The buffer grows, the file is read straight into the new space, and the buffer is then cut
    // back to the bytes actually read, so a short last read leaves no stale bytes.
    buffer_.resize(had + kChunk);
    file_.read(buffer_.data() + had, static_cast<std::streamsize>(kChunk));
    const auto got = static_cast<std::size_t>(file_.gcount());
    buffer_.resize(had + got);
    // Only a read of zero bytes sets eof_. A short but nonzero read returns true, and the next
    // call finds nothing and ends reading for good.
    if (got == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool CsvReader::atEnd() {
    // More of the file is read only when pos_ has used up the buffer; true means nothing is left
    // at all.
    return pos_ >= buffer_.size() && !fill();
}

// recordStart_ follows pos_ at each step, so a fill() during a very long bad line may drop the
// bytes already skipped and memory stays bounded. The newline that is passed is counted in line_.
void CsvReader::skipLine() {
    while (!atEnd()) {
        recordStart_ = pos_;
        const char c = buffer_[pos_++];
        if (c == '\n') {
            ++line_;
            recordStart_ = pos_;
            return;
        }
    }
    recordStart_ = pos_;
}

// parse() returns false for a blank line after consuming it, so this loop always moves forward and
// ends at the file's end.
bool CsvReader::next(Record& out) {
    while (true) {
        if (atEnd()) {
            return false;
        }
        if (parse(out)) {
            return true;
        }
    }
}

// One record from pos_; false for a blank line (nothing handed out).
bool CsvReader::parse(Record& out) {
    // Pinning recordStart_ here makes every fill() during this record keep all of it, which lets
    // giveUp() rewind to its first byte.
    recordStart_ = pos_;
    const long startLine = line_;
    fieldText_.clear();
    fieldEnds_.clear();
    out.fields.clear();
    out.line = startLine;
    out.status = Status::Ok;
    bool inQuotes = false;
    bool fieldHasText = false;
    int lines = 1;
    std::size_t fieldStart = 0;
    // giveUp() rewinds to the record's first byte and line, then skips one line, so reading
    // resumes at the line after the one the record began on even if the bad record ran over
    // several lines. It returns true with empty fields and the failure status, so next() hands the
    // bad record out.
    const auto giveUp = [&](Status why) {
        pos_ = recordStart_;
        line_ = startLine;
        skipLine();
        fieldText_.clear();
        fieldEnds_.clear();
        out.status = why;
        return true;
    };
    // Fields lie back to back in fieldText_. fieldStart marks where the next field begins, which
    // the opening-quote test needs.
    const auto endField = [&] {
        fieldEnds_.push_back(fieldText_.size());
        fieldStart = fieldText_.size();
        fieldHasText = false;
    };
    while (true) {
        // At the file's end an open quote makes the record bad. Otherwise the end closes the last
        // field, so a last line without a newline is still a record.
        if (pos_ >= buffer_.size() && !fill()) {
            if (inQuotes) {
                return giveUp(Status::OpenQuote);
            }
            endField();
            break;
        }
        // The distance is counted in raw bytes, quotes and line breaks included. fill() shifts
        // pos_ and recordStart_ together, so the distance survives a refill. With the default
        // limit the check fires once it exceeds 65536.
        if (pos_ - recordStart_ > limits_.maxRecordBytes) {
            return giveUp(Status::TooLong);
        }
        const char c = buffer_[pos_];
        if (inQuotes) {
            if (c == '"') {
                // A closing quote that is the very last byte of the file just closes the field.
                if (pos_ + 1 >= buffer_.size() && !fill()) {
                    inQuotes = false;
                    ++pos_;
                    continue;
                }
                // A doubled quote inside quotes gives one quote: "a""b" becomes a"b.
                if (buffer_[pos_ + 1] == '"') {
                    fieldText_ += '"';
                    pos_ += 2;
                } else {
                    inQuotes = false;
                    ++pos_;
                }
                continue;
            }
            // Line breaks inside quotes stay in the field text. lines starts at 1, so with the
            // default 8 the eighth break inside quotes (lines becomes 9) makes the record bad.
            if (c == '\n') {
                ++line_;
                if (++lines > limits_.maxRecordLines) {
                    return giveUp(Status::OpenQuote);
                }
            }
            fieldText_ += c;
            ++pos_;
            continue;
        }
        // Text after a closing quote and before the separator, as in "a"b, joins the same field,
        // because only a new opening quote is refused once fieldHasText is set.
        if (c == separator_) {
            endField();
            ++pos_;
            continue;
        }
        if (c == '\n') {
            ++pos_;
            ++line_;
            endField();
            break;
        }
        // A CR directly followed by LF is dropped, so CR LF ends a record like LF. fill() runs
        // first when the CR is the buffer's last byte, so the next byte can be seen. A lone CR
        // falls through and is kept as text by the run below.
        if (c == '\r') {
            if (pos_ + 1 >= buffer_.size()) {
                fill();
            }
            if (pos_ + 1 < buffer_.size() && buffer_[pos_ + 1] == '\n') {
                ++pos_;
                continue;
            }
        }
        // A quote opens quoting only at the very start of a field. A quote inside unquoted text,
        // as in a"b, is copied as a plain character by the run below.
        if (c == '"' && !fieldHasText && fieldText_.size() == fieldStart) {
            inQuotes = true;
            fieldHasText = true;
            ++pos_;
            continue;
        }
        // A run of plain characters at once.
        std::size_t end = pos_ + 1;
        // The run also stops at the buffer's end. The outer loop then refills and goes on with the
        // same field.
        while (end < buffer_.size()) {
            const char d = buffer_[end];
            if (d == separator_ || d == '\n' || d == '\r' || d == '"') {
                break;
            }
            ++end;
        }
        fieldText_.append(buffer_, pos_, end - pos_);
        fieldHasText = true;
        pos_ = end;
    }
    recordStart_ = pos_;
    // A line holding no separator and no text leaves a single empty field; it is skipped as blank
    // and never handed out.
    if (fieldEnds_.size() == 1 && fieldText_.empty()) {
        return false; // a blank line
    }
    std::size_t begin = 0;
    out.fields.reserve(fieldEnds_.size());
    // The views point into fieldText_, which the next parse() clears and refills.
    for (const std::size_t end : fieldEnds_) {
        out.fields.emplace_back(fieldText_.data() + begin, end - begin);
        begin = end;
    }
    return true;
}

} // namespace kv::analysis
