// The library's string table: the sample host's heading, underline and rows (ids 1 to 25).
#include "platform/string_table.h"

namespace vxfrpcs {

namespace {
constexpr LibraryString kStrings[] = {
    {0, ""},
};
}  // namespace

std::span<const LibraryString> LibraryStrings() { return std::span(kStrings).subspan(1); }

}  // namespace vxfrpcs
