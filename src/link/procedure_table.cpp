// The process-wide procedure table and binding count.
#include "link/procedure_table.h"

namespace vxfrpcs {

ProcedureTable procedureTable{};
uint8_t bindingCount = 0;

}  // namespace vxfrpcs
