// Client registry: a growable array from the library heap, kept in registration order.
#include "client/client_registry.h"

#include <cstring>

#include "core/library_instance.h"
#include "platform/platform.h"

namespace vxfrpcs {

namespace {
ClientRegistry registry{nullptr, 0, 0};

bool Grow() {
    // Computed in 32 bits so the sum cannot wrap the 16-bit capacity: 32752 + 16 = 32768 exceeds
    // 32767 and is refused.
    int32_t capacity = registry.capacity + kRegistryGrowth;
    if (capacity > INT16_MAX) return false;
    auto* grown = static_cast<ClientEntry*>(
        CurrentPlatform().HeapAlloc(sizeof(ClientEntry) * static_cast<size_t>(capacity)));
    // The old array is still untouched here, so running out of memory leaves the registry as it
    // was.
    if (!grown) return false;
    std::memset(grown, 0, sizeof(ClientEntry) * static_cast<size_t>(capacity));
    if (registry.count > 0) {
        std::memcpy(grown, registry.entries, sizeof(ClientEntry) * static_cast<size_t>(registry.count));
    }
    if (registry.entries) CurrentPlatform().HeapFree(registry.entries);
    registry.entries = grown;
    registry.capacity = static_cast<int16_t>(capacity);
    return true;
}
}  // namespace

ClientRegistry& TheClientRegistry() { return registry; }

uint16_t RegisterClient(TransferClient* client, Handle connection) {
    if (!client || connection == 0) return 0;
    for (int16_t i = 0; i < registry.count; ++i) {
        // One entry per connection and one per client; FindClient and UnregisterClient rely on
        // this when they stop at the first match.
        if (registry.entries[i].connection == connection || registry.entries[i].client == client) {
            return 0;
        }
    }
    // Also covers the empty registry, where count and capacity are both 0 and the first array is
    // allocated here.
    if (registry.count == registry.capacity && !Grow()) return 0;
    registry.entries[registry.count] = {client, connection};
    ++registry.count;
    return 1;
}

void UnregisterClient(TransferClient* client) {
    for (int16_t i = 0; i < registry.count; ++i) {
        if (registry.entries[i].client != client) continue;
        // Closes the gap and keeps registration order: with 5 entries and i = 1, the 3 behind it
        // move down one place. For the last entry nothing moves.
        std::memmove(&registry.entries[i], &registry.entries[i + 1],
                     sizeof(ClientEntry) * static_cast<size_t>(registry.count - i - 1));
        // After the move the last used slot still holds a stale copy, so it is cleared to the free
        // state.
        registry.entries[registry.count - 1] = {nullptr, 0};
        --registry.count;
        return;
    }
}

TransferClient* FindClient(Handle connection) {
    uint32_t key = connection;
    for (int16_t i = 0; i < registry.count; ++i) {
        if (registry.entries[i].connection == key) return registry.entries[i].client;
    }
    return nullptr;
}

TransferClient* RegisteredClient(VxfrClient handle) {
    TransferClient* client = FromHandle(handle);
    if (!client) return nullptr;
    for (int16_t i = 0; i < registry.count; ++i) {
        if (registry.entries[i].client == client) return client;
    }
    return nullptr;
}

uint16_t LibraryStart(Handle instance) {
    // Any earlier array goes first, so a repeated start begins with no entries instead of growing
    // the old list.
    LibraryExit();
    Grow();  // a refusal leaves capacity 0; RegisterClient tries again
    SetLibraryInstance(instance);
    return 1;
}

void LibraryExit() {
    // Frees just the array; client records still listed are not destroyed. The reset below makes a
    // second call harmless.
    if (registry.entries) CurrentPlatform().HeapFree(registry.entries);
    registry = {nullptr, 0, 0};
}

}  // namespace vxfrpcs
