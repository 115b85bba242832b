// The lines of a received text file gathered in one block, each made where it is to stand, and
// written with one call a block: a receive writes its PC file in large blocks, not a call a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/transfer_client.h"

namespace vxfrpcs {

class GatheredLines {
public:
    // `lineRoom`: the most a line may take while it is made.
    explicit GatheredLines(size_t lineRoom);

    // Where the next line is made, after what the block has written when less than a line's
    // room is left; null when that write failed (reported).
    char* Room(TransferClient& client);
    void Took(uint16_t length) { used_ += length; }
    // Writes what is gathered to the PC file; false when it could not (reported).
    bool Write(TransferClient& client);

private:
    std::vector<char> block_;
    size_t lineRoom_;
    size_t used_ = 0;
};

}  // namespace vxfrpcs
