// The status of each PC file type.
#include "link/progress_status.h"

#include <iterator>

#include "core/host.h"

namespace vxfrpcs {

void ShowFileTypeStatus(Handle dialog, uint16_t fileType) {
    static constexpr uint16_t kTypeStatus[] = {29, 34, 32, 30, 31, 33};
    if (fileType < std::size(kTypeStatus)) Host().ProgressSetStatus(dialog, kTypeStatus[fileType]);
}

}  // namespace vxfrpcs
