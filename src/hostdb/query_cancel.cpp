// The one cancel check of the process.
#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb {
namespace {

std::function<bool()>& Check() {
    static std::function<bool()> check;
    return check;
}

}  // namespace

void SetCancelCheck(std::function<bool()> check) { Check() = std::move(check); }

bool CancelRequested() { return Check() && Check()(); }

}  // namespace vxfrpcs::hostdb
