#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

struct entry_ref;
class BEntry;

// A path in the file system, held as text. Without normalisation the text
// is kept as given, except that a relative path is made absolute from the
// current folder and trailing slashes are dropped; "." and ".." and links
// are resolved only when normalisation is asked for.
class BPath {
public:
    BPath();
    BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
    BPath(const BPath& parent, const char* leaf, bool normalize = false);
    explicit BPath(const entry_ref* ref);
    explicit BPath(const BEntry* entry);
    BPath(const BPath&) = default;
    BPath& operator=(const BPath&) = default;
    virtual ~BPath() = default;

    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const entry_ref* ref);
    void Unset();
    status_t InitCheck() const;

    // The whole path, or null while the object holds none.
    const char* Path() const;
    // The last component: "glass.pov" of "/home/a/glass.pov"; empty for "/".
    const char* Leaf() const;
    // The folder that holds this path. The root has none: B_ENTRY_NOT_FOUND,
    // and parent is then left holding no path. parent may be this object.
    status_t GetParent(BPath* parent) const;

    bool operator==(const BPath& other) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }

private:
    std::string m_path;
    status_t m_status = B_NO_INIT;
};
