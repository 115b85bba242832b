// The process-wide procedure table and binding count, and the lock of their binding.
#include "link/procedure_table.h"

namespace vxfrpcs {

ProcedureTable procedureTable{};
uint8_t bindingCount = 0;

std::mutex& BindingLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace vxfrpcs
