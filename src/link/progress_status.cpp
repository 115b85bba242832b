// The status of each PC file type.
#include "link/progress_status.h"

#include "core/host.h"

namespace vxfrpcs {

void ShowFileTypeStatus(Handle dialog, uint16_t fileType) {
    if (const PcFileType* type = FindPcFileType(fileType)) Host().ProgressSetStatus(dialog, type->progressStatus);
}

}  // namespace vxfrpcs
