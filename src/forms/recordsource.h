#pragma once
// The table a table browse shows: records numbered from 1, of which the browse lists the visible ones in
// the table's current order (deleted records are never listed), and a current record that follows the
// browse's selection. The player's question table implements it.

#include <vector>

namespace kv::forms {

class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Record numbers of the records to list, in the table's current order.
    virtual std::vector<int> visibleRecords() const = 0;
    virtual int currentRecord() const = 0;
    virtual void setCurrentRecord(int recno) = 0;
};

} // namespace kv::forms
