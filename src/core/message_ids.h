// Ids of the messages more than one part of the library reports. Their texts are the host
// application's; an id is never renumbered.
#pragma once

#include <cstdint>

namespace vxfrpcs {

inline constexpr uint16_t kMessageNoMemory = 4001;       // a work block or object not had
inline constexpr uint16_t kMessageTooLong = 4410;        // a line, record or statement too long
inline constexpr uint16_t kMessageFieldRefused = 4418;   // a field value that cannot be converted
inline constexpr uint16_t kMessageCommaInCommaFile = 4433;  // decimal comma in comma-separated text

}  // namespace vxfrpcs
