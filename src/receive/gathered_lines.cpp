// Writing a received text file a block at a time: the block and its one write call.
#include "receive/gathered_lines.h"

#include <algorithm>

#include "core/host.h"

namespace vxfrpcs {
namespace {

// The PC file's own stream buffer is as large: a full block goes past it in one write.
constexpr size_t kBlockBytes = size_t{1} << 16;

}  // namespace

GatheredLines::GatheredLines(size_t lineRoom) : block_(std::max(kBlockBytes, 2 * lineRoom)), lineRoom_(lineRoom) {}

char* GatheredLines::Room(TransferClient& client) {
    if (block_.size() - used_ < lineRoom_ && !Write(client)) return nullptr;
    return block_.data() + used_;
}

bool GatheredLines::Write(TransferClient& client) {
    if (used_ == 0) return true;
    HostServices& host = Host();
    const auto length = static_cast<int32_t>(used_);
    used_ = 0;
    if (host.FileWrite(client.hPcFile, block_.data(), length) == 0) {
        host.FileReportError(client.hPcFile);
        return false;
    }
    return true;
}

}  // namespace vxfrpcs
