/*
 * Stores each record as one Value per field, and the alternative it holds follows the field type:
 * double for N and F, bool for L, text otherwise. Every typed getter and setter resolves its field
 * and record through cell, which gives null pointers when either is unknown. It then converts
 * between the requested kind and the stored one, so any field can be read or written as text,
 * number or flag.
 */
#include "core/dbtable.h"

#include "core/number.h"
#include "core/text.h"

namespace kv::core {

namespace {
bool numericType(char type) {
    return type == 'N' || type == 'F';
}

// A logical value written as text: "T", "t", "Y" or "y" at its start.
bool isTrueText(std::string_view text) {
    // Only the first character counts: "Yes" and "true" are true, while "N" and an empty text are
    // false.
    return !text.empty() && std::string_view("TtYy").find(text[0]) != std::string_view::npos;
}
} // namespace

DbTable::DbTable(std::vector<DbField> fields) : fields_(std::move(fields)) {}

int DbTable::fieldIndex(std::string_view name) const {
    // Both sides go through upper, so "name" finds a field declared "NAME"; when two names match,
    // the first wins.
    const std::string wanted = upper(name);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (upper(fields_[i].name) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

DbTable::Value DbTable::blankValue(const DbField& field) const {
    if (numericType(field.type)) {
        return 0.0;
    }
    if (field.type == 'L') {
        return false;
    }
    return std::string();
}

std::size_t DbTable::appendBlank() {
    Record record;
    record.values.reserve(fields_.size());
    for (const auto& field : fields_) {
        record.values.push_back(blankValue(field));
    }
    records_.push_back(std::move(record));
    return records_.size() - 1;
}

void DbTable::pack() {
    std::erase_if(records_, [](const Record& record) { return record.deleted; });
}

bool DbTable::isDeleted(std::size_t rec) const {
    // A record index past the end reads as not deleted.
    return rec < records_.size() && records_[rec].deleted;
}

void DbTable::setDeleted(std::size_t rec, bool deleted) {
    if (rec < records_.size()) {
        records_[rec].deleted = deleted;
    }
}

std::string DbTable::getC(std::size_t rec, std::string_view field) const {
    const auto c = cell(rec, field);
    if (c.value == nullptr) {
        return {};
    }
    const Value* value = c.value;
    if (const auto* text = std::get_if<std::string>(value)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(value)) {
        // A stored number is rendered with the field's decimals.
        return writeNumber(*number, c.def->decimals);
    }
    // The variant has three kinds, so what is neither text nor number is the flag, shown as T or
    // F.
    return std::get<bool>(*value) ? "T" : "F";
}

double DbTable::getN(std::size_t rec, std::string_view field) const {
    const Value* value = cell(rec, field).value;
    if (value == nullptr) {
        return 0;
    }
    if (const auto* number = std::get_if<double>(value)) {
        return *number;
    }
    if (const auto* text = std::get_if<std::string>(value)) {
        // Text, as stored in a field of another type, is read as a number through val.
        return val(*text);
    }
    return std::get<bool>(*value) ? 1 : 0;
}

bool DbTable::getL(std::size_t rec, std::string_view field) const {
    const Value* value = cell(rec, field).value;
    if (value == nullptr) {
        return false;
    }
    if (const auto* flag = std::get_if<bool>(value)) {
        return *flag;
    }
    if (const auto* number = std::get_if<double>(value)) {
        return *number != 0;
    }
    return isTrueText(std::get<std::string>(*value));
}

bool DbTable::setC(std::size_t rec, std::string_view field, std::string_view value) {
    const auto c = cell(rec, field);
    if (c.value == nullptr) {
        return false;
    }
    const DbField& def = *c.def;
    Value& target = *c.value;
    if (numericType(def.type)) {
        // Only the value member of readNumber's result is stored.
        target = readNumber(value).value;
    } else if (def.type == 'L') {
        target = isTrueText(value);
    } else {
        // Text is cut to the field's width: with width 3, "ABCDE" is stored as "ABC".
        target = std::string(value.substr(0, static_cast<std::size_t>(def.width)));
    }
    return true;
}

bool DbTable::setN(std::size_t rec, std::string_view field, double value) {
    const auto c = cell(rec, field);
    if (c.value == nullptr) {
        return false;
    }
    const DbField& def = *c.def;
    Value& target = *c.value;
    if (numericType(def.type)) {
        target = value;
    } else if (def.type == 'L') {
        target = value != 0;
    } else {
        // The number is formatted with the field's decimals first and then cut to the width, so a
        // number wider than the field loses its trailing characters.
        target = writeNumber(value, def.decimals).substr(0, static_cast<std::size_t>(def.width));
    }
    return true;
}

bool DbTable::setL(std::size_t rec, std::string_view field, bool value) {
    const auto c = cell(rec, field);
    if (c.value == nullptr) {
        return false;
    }
    const DbField& def = *c.def;
    Value& target = *c.value;
    if (numericType(def.type)) {
        target = value ? 1.0 : 0.0;
    } else if (def.type == 'L') {
        target = value;
    } else {
        // A field of width 0 gets an empty text.
        target = std::string(value ? "T" : "F").substr(0, static_cast<std::size_t>(def.width));
    }
    return true;
}

} // namespace kv::core
