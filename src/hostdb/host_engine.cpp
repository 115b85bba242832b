// What every engine shares beyond its interface: the refusal of a result it cannot give exactly,
// and a row encoded column by column where the engine has no faster way.
#include "hostdb/host_engine.h"

#include <string>

namespace vxfrpcs::hostdb {

HostError RefuseFloatingPoint(size_t column) {
    // A double holds few decimal values exactly; writing one at a scale would round it.
    return Refuse(kHostMalformed, "Column " + std::to_string(column + 1) +
                                      " of the query is computed in floating point, so its values would not be exact.");
}

HostError RecordCursor::EncodeRecord(const RecordPlan& plan, const RecordOptions& options, uint8_t* record) {
    const std::vector<ColumnPlan>& columns = plan.Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (HostError error = Encode(i, columns[i].field, options, record + columns[i].offset)) return error;
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
