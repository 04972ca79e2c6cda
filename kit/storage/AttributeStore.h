#pragma once

// Where a node's attributes live. Normally each attribute is the extended
// attribute "user.<name>" of the file, holding exactly the attribute's bytes;
// the type codes of all of them share one more extended attribute,
// "user.kit-types", so they cost the file system one entry, not one each.
//
// Where the file system keeps no user extended attributes, or has no room
// left for one (ext4 gives all of a file's attributes a single block), the
// attribute goes to a fallback store instead: a hidden file next to the
// node, ".<leaf>.attributes". So an attribute is never dropped silently.
// Internal to the kit.

#include "kit/storage/StorageDefs.h"

#include <string>
#include <vector>

namespace kit {

struct Attribute {
    std::string name;
    type_code type = B_RAW_TYPE;
    std::vector<uint8> data;
};

class AttributeStore {
public:
    // fd: the node, open; path: its path, used to find the fallback store.
    AttributeStore(int fd, std::string path);

    // The type costs one more read of the type table, so it is read only
    // when asked for.
    enum class Part { DataOnly, DataAndType };

    // The whole value, or B_ENTRY_NOT_FOUND.
    status_t Read(const char* name, Attribute& attribute, Part part = Part::DataOnly);
    // B_OK once the value and its type are both kept, in one store or the
    // other; otherwise why neither could take them.
    status_t Write(const Attribute& attribute);
    status_t Remove(const char* name);

    static std::string DataName(const char* name);
    // The attribute that holds the type table; a name the kit reserves.
    static constexpr const char* TypesAttribute = "kit-types";
    static std::string FallbackPath(const std::string& nodePath);

private:
    enum class Change { Put, Remove };

    status_t ReadExtended(const char* name, Attribute& attribute);
    status_t WriteExtended(const Attribute& attribute);
    type_code ReadType(const char* name);
    status_t WriteType(const char* name, type_code type, Change change);
    bool HasFallback();
    status_t WriteToFallback(const Attribute& attribute);

    status_t ReadFallback(const char* name, Attribute& attribute);
    status_t WriteFallback(const Attribute& attribute, Change change);

    int m_fd;
    std::string m_path;
};

// The fallback store's file format: "KITATTR1\n", then per attribute a
// little-endian uint32 name length, the name, uint32 type code, uint32 data
// length and the data. Exposed for tests.
std::vector<uint8> EncodeAttributes(const std::vector<Attribute>& attributes);
bool DecodeAttributes(const std::vector<uint8>& bytes, std::vector<Attribute>& attributes);

// The type table's format: per attribute a uint8 name length, the name and
// its little-endian uint32 type code.
std::vector<uint8> EncodeTypes(const std::vector<std::pair<std::string, type_code>>& types);
std::vector<std::pair<std::string, type_code>> DecodeTypes(const std::vector<uint8>& bytes);

}
