#pragma once

#include "kit/support/SupportDefs.h"

#include <cstddef>

// The application's own resources: typed, numbered and named data built
// into the executable (see the program's resource table).
class BResources {
public:
    BResources();
    virtual ~BResources();

    // The data stays valid for the life of the process; null when there is
    // no such resource.
    const void* LoadResource(type_code type, int32 id, size_t* size) const;
    const void* LoadResource(type_code type, const char* name, size_t* size) const;
};

namespace kit {

struct ResourceEntry {
    type_code type;
    int32 id;
    const char* name;
    const void* data;
    size_t size;
};

// The executable hands its table over once, at start-up. Later tables add
// to the earlier ones.
void RegisterResources(const ResourceEntry* entries, size_t count);

}
