// What every engine shares beyond its interface: the refusal of a result it cannot give exactly.
#include "hostdb/host_engine.h"

#include <string>

namespace vxfrpcs::hostdb {

HostError RefuseFloatingPoint(size_t column) {
    // A double holds few decimal values exactly; writing one at a scale would round it.
    return Refuse(kHostMalformed, "Column " + std::to_string(column + 1) +
                                      " of the query is computed in floating point, so its values would not be exact.");
}

}  // namespace vxfrpcs::hostdb
