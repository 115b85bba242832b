// The process-wide list of (client, connection) entries, in order of registration, and the
// library's start and exit work that creates and frees it.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

struct ClientEntry {
    TransferClient* client;  // null in a free entry
    uint32_t connection;     // 0 in a free entry
};

struct ClientRegistry {
    ClientEntry* entries;
    int16_t capacity;
    int16_t count;
};

inline constexpr int16_t kRegistryGrowth = 16;

ClientRegistry& TheClientRegistry();

// 1 when registered; 0 when refused (null client, connection 0, a duplicate, or no memory).
uint16_t RegisterClient(TransferClient* client, Handle connection);
void UnregisterClient(TransferClient* client);
TransferClient* FindClient(Handle connection);
// The client behind a handle from the host application, or null when it is not a live client.
TransferClient* RegisteredClient(VxfrClient handle);

// Library start: the registry with 16 zeroed entries, and the module instance handle. When the
// first array cannot be had the registry starts empty and the first registration grows it.
uint16_t LibraryStart(Handle instance);
// Library exit: frees the registry's array.
void LibraryExit();

}  // namespace vxfrpcs
