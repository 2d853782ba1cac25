#pragma once
// A table of records in memory with the field list of a dBase table: name, type, width and decimals.
// Character fields (C) keep their text cut to the field's width, numeric fields (N, F) a number, logical
// fields (L) a flag; other types keep their raw text. Field names compare without regard to letter case.
// Records carry a deleted mark; the table itself does not hide them: a table read from a file is packed
// (pack) before its records are used, so that deleted records are invisible to every later operation.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace kv::core {

struct DbField {
    std::string name;
    char type = 'C';
    int width = 10;
    int decimals = 0;
    friend bool operator==(const DbField&, const DbField&) = default;
};

class DbTable {
public:
    using Value = std::variant<std::string, double, bool>;

    DbTable() = default;
    explicit DbTable(std::vector<DbField> fields);

    const std::vector<DbField>& fields() const { return fields_; }
    // Index of the field, -1 when the table has no such field.
    int fieldIndex(std::string_view name) const;

    std::size_t recordCount() const { return records_.size(); }
    // Appends a blank record (empty texts, zero numbers, false flags) and returns its index.
    std::size_t appendBlank();
    void clear() { records_.clear(); }
    // Removes the records marked deleted, keeping the order of the others (dBase's PACK).
    void pack();

    bool isDeleted(std::size_t rec) const;
    void setDeleted(std::size_t rec, bool deleted);

    // Typed access; an unknown field or record reads as empty / 0 / false and is not written (false).
    std::string getC(std::size_t rec, std::string_view field) const;
    double getN(std::size_t rec, std::string_view field) const;
    bool getL(std::size_t rec, std::string_view field) const;
    bool setC(std::size_t rec, std::string_view field, std::string_view value);
    bool setN(std::size_t rec, std::string_view field, double value);
    bool setL(std::size_t rec, std::string_view field, bool value);

    // The same for the first record, the whole content of a one-record table such as the settings.
    std::string C(std::string_view field) const { return getC(0, field); }
    double N(std::string_view field) const { return getN(0, field); }
    int I(std::string_view field) const { return static_cast<int>(getN(0, field)); }
    bool L(std::string_view field) const { return getL(0, field); }

private:
    struct Record {
        std::vector<Value> values;
        bool deleted = false;
    };
    // A field's definition and its value in one record; both null for an unknown field or record.
    template <typename V> struct Cell {
        const DbField* def = nullptr;
        V* value = nullptr;
    };
    template <typename Self> static auto cellOf(Self& self, std::size_t rec, std::string_view field) {
        using V = std::remove_reference_t<decltype(self.records_[rec].values[0])>;
        const int index = self.fieldIndex(field);
        if (index < 0 || rec >= self.records_.size()) {
            return Cell<V>{};
        }
        const auto i = static_cast<std::size_t>(index);
        return Cell<V>{&self.fields_[i], &self.records_[rec].values[i]};
    }
    Cell<const Value> cell(std::size_t rec, std::string_view field) const { return cellOf(*this, rec, field); }
    Cell<Value> cell(std::size_t rec, std::string_view field) { return cellOf(*this, rec, field); }
    Value blankValue(const DbField& field) const;

    std::vector<DbField> fields_;
    std::vector<Record> records_;
};

} // namespace kv::core
