/*
 * Keeps one process-wide table of resource entries, filled by RegisterResources and searched by
 * each BResources object, which holds no state of its own. A mutex guards every access to the
 * table, and lookups hand out pointers to the registered data without copying it.
 */
#include "kit/storage/Resources.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct Table {
    std::mutex mutex;
    std::vector<kit::ResourceEntry> entries;
};

Table& Resources()
{
    // Made at first use and never deleted, so it is ready for registration during static
    // initialisation and still there while static objects are destroyed.
    static auto* table = new Table;
    return *table;
}

// A copy: the table may grow while the caller uses the entry. The data it
// points to is the executable's own and never moves.
std::optional<kit::ResourceEntry> Find(type_code type, int32 id, const char* name)
{
    Table& table = Resources();
    std::lock_guard guard(table.mutex);
    for (const kit::ResourceEntry& entry : table.entries) {
        if (entry.type != type)
            continue;
        // A name, when given, decides alone and the id is ignored. The first match wins, so an
        // earlier table takes precedence over a later one.
        if (name ? (entry.name && std::strcmp(entry.name, name) == 0) : entry.id == id)
            return entry;
    }
    return std::nullopt;
}

}

namespace kit {

void RegisterResources(const ResourceEntry* entries, size_t count)
{
    Table& table = Resources();
    std::lock_guard guard(table.mutex);
    table.entries.insert(table.entries.end(), entries, entries + count);
}

}

BResources::BResources() = default;

BResources::~BResources() = default;

const void* BResources::LoadResource(type_code type, int32 id, size_t* size) const
{
    auto entry = Find(type, id, nullptr);
    if (size)
        *size = entry ? entry->size : 0;
    return entry ? entry->data : nullptr;
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* size) const
{
    // A null name must not reach Find, which would then search for id 0.
    auto entry = name ? Find(type, 0, name) : std::nullopt;
    if (size)
        *size = entry ? entry->size : 0;
    return entry ? entry->data : nullptr;
}

