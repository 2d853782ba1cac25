#pragma once
// The table a table browse shows: records numbered from 1, some marked deleted (never listed), and a
// current record that follows the browse's selection. The player's question table implements it.

namespace kv::forms {

class RecordSource {
public:
    virtual ~RecordSource() = default;
    virtual int recordCount() const = 0; // physical records, deleted ones included
    virtual bool isDeleted(int recno) const = 0;
    virtual int currentRecord() const = 0;
    virtual void setCurrentRecord(int recno) = 0;
};

} // namespace kv::forms
