/*
 * Keeps a node's named, typed attributes in extended attributes, with a hidden file beside the
 * node as the second place. A write tries the value, then its entry in the shared type table, and
 * moves the attribute to the file if either finds no room. A read asks the extended attributes
 * first, so a leftover in the file stays hidden until the extended value is gone. The type table
 * and the file are each changed as a whole: read, edited and written back under a lock on the
 * node's descriptor.
 */
#include "kit/storage/AttributeStore.h"

#include "kit/kernel/System.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kit {

namespace {

constexpr char FallbackMagic[] = "KITATTR1\n";
// The terminating zero is not stored: sizeof gives 10, less 1 leaves the 9 bytes a store begins
// with.
constexpr size_t FallbackMagicLength = sizeof FallbackMagic - 1;
constexpr size_t FallbackLimit = 64u << 20;  // refuse to read absurd stores

bool Unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The statuses of a file system that keeps no user attributes, or has no
// room left for one more (ext4 gives all of a file's attributes one block).
bool NoRoom(status_t status)
{
    // WriteExtended and WriteType turn both unsupported errors into B_NOT_SUPPORTED, so one
    // comparison covers them; the other two arrive as converted errno values.
    return status == B_NOT_SUPPORTED || status == B_FROM_POSIX_ERROR(ENOSPC) || status == B_FROM_POSIX_ERROR(E2BIG);
}

// Low byte first on every machine: 0x01020304 is appended as 04 03 02 01.
void PutUint32(std::vector<uint8>& bytes, uint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8>(value >> shift));
}

// Moves offset only on success. The subtraction is unsigned, so offset must not be past the end
// when this is called.
bool GetUint32(const std::vector<uint8>& bytes, size_t& offset, uint32& value)
{
    if (bytes.size() - offset < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32>(bytes[offset + static_cast<size_t>(i)]) << (8 * i);
    offset += 4;
    return true;
}

bool GetBytes(const std::vector<uint8>& bytes, size_t& offset, size_t length, std::vector<uint8>& out)
{
    // Comparing with what is left, rather than adding length to offset, keeps a huge length from a
    // damaged store from wrapping round.
    if (bytes.size() - offset < length)
        return false;
    out.assign(bytes.begin() + static_cast<ptrdiff_t>(offset), bytes.begin() + static_cast<ptrdiff_t>(offset + length));
    offset += length;
    return true;
}

// Reads a whole small file.
status_t ReadWholeFile(const std::string& path, std::vector<uint8>& bytes)
{
    auto opened = sys::open(path.c_str(), O_RDONLY);
    if (!opened.Ok())
        return opened.Status();
    status_t status = B_OK;
    uint8 chunk[16384];
    for (;;) {
        auto count = sys::read(opened.value, chunk, sizeof chunk);
        if (!count.Ok()) {
            status = count.Status();
            break;
        }
        if (count.value == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + count.value);
        // Checked after each chunk, so the buffer can pass the limit by at most one chunk before
        // reading stops.
        if (bytes.size() > FallbackLimit) {
            status = B_BUFFER_OVERFLOW;
            break;
        }
    }
    sys::close(opened.value);
    return status;
}

// A write may take fewer bytes than it was offered, so done advances by the count taken and the
// loop carries on from there.
status_t WriteWholeFile(int fd, const std::vector<uint8>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        auto count = sys::write(fd, bytes.data() + done, bytes.size() - done);
        if (!count.Ok())
            return count.Status();
        done += static_cast<size_t>(count.value);
    }
    return B_OK;
}

}

// An attribute named "a" with 2 bytes of data takes 4 + 1 + 4 + 4 + 2 = 15 bytes, so a store
// holding just that one is 24 bytes long with its magic.
std::vector<uint8> EncodeAttributes(const std::vector<Attribute>& attributes)
{
    std::vector<uint8> bytes(FallbackMagic, FallbackMagic + FallbackMagicLength);
    for (const Attribute& attribute : attributes) {
        PutUint32(bytes, static_cast<uint32>(attribute.name.size()));
        bytes.insert(bytes.end(), attribute.name.begin(), attribute.name.end());
        PutUint32(bytes, attribute.type);
        PutUint32(bytes, static_cast<uint32>(attribute.data.size()));
        bytes.insert(bytes.end(), attribute.data.begin(), attribute.data.end());
    }
    return bytes;
}

// All or nothing: a wrong magic or a record cut short gives false and an empty list. The magic
// alone is a valid store without attributes.
bool DecodeAttributes(const std::vector<uint8>& bytes, std::vector<Attribute>& attributes)
{
    attributes.clear();
    if (bytes.size() < FallbackMagicLength || std::memcmp(bytes.data(), FallbackMagic, FallbackMagicLength) != 0)
        return false;
    size_t offset = FallbackMagicLength;
    while (offset < bytes.size()) {
        Attribute attribute;
        uint32 nameLength = 0;
        uint32 dataLength = 0;
        std::vector<uint8> name;
        // The order must match EncodeAttributes, since each call starts where the one before it
        // left offset.
        if (!GetUint32(bytes, offset, nameLength) || !GetBytes(bytes, offset, nameLength, name)
            || !GetUint32(bytes, offset, attribute.type) || !GetUint32(bytes, offset, dataLength)
            || !GetBytes(bytes, offset, dataLength, attribute.data)) {
            attributes.clear();
            return false;
        }
        attribute.name.assign(name.begin(), name.end());
        attributes.push_back(std::move(attribute));
    }
    return true;
}

// The name "ab" takes 1 + 2 + 4 = 7 bytes. There is no header, so an empty list gives no bytes at
// all, which WriteType takes as the sign to remove the table.
std::vector<uint8> EncodeTypes(const std::vector<std::pair<std::string, type_code>>& types)
{
    std::vector<uint8> bytes;
    for (const auto& [name, type] : types) {
        if (name.size() > 255)
            continue;  // such a name keeps its data; its type reads as raw
        bytes.push_back(static_cast<uint8>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        PutUint32(bytes, type);
    }
    return bytes;
}

std::vector<std::pair<std::string, type_code>> DecodeTypes(const std::vector<uint8>& bytes)
{
    std::vector<std::pair<std::string, type_code>> types;
    size_t offset = 0;
    while (offset < bytes.size()) {
        size_t length = bytes[offset++];
        std::vector<uint8> name;
        uint32 type = 0;
        if (!GetBytes(bytes, offset, length, name) || !GetUint32(bytes, offset, type))
            break;  // a damaged tail: what came before still counts
        types.emplace_back(std::string(name.begin(), name.end()), type);
    }
    return types;
}

// The descriptor is borrowed and never closed here. It serves the extended attributes and the
// lock, while the path serves only to find the fallback store, so both must belong to the same
// node.
AttributeStore::AttributeStore(int fd, std::string path)
    : m_fd(fd)
    , m_path(std::move(path))
{
}

// Linux requires a namespace before the name: "icon" is kept as "user.icon".
std::string AttributeStore::DataName(const char* name)
{
    return std::string("user.") + name;
}

// "/a/b.txt" gives "/a/.b.txt.attributes", and a bare "b.txt" gives ".b.txt.attributes". Staying
// in the node's folder lets the store be found from the path alone.
std::string AttributeStore::FallbackPath(const std::string& nodePath)
{
    size_t slash = nodePath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : nodePath.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? nodePath : nodePath.substr(slash + 1);
    return folder + "." + leaf + ".attributes";
}

bool AttributeStore::HasFallback()
{
    return sys::lstat(FallbackPath(m_path).c_str()).Ok();
}

status_t AttributeStore::Read(const char* name, Attribute& attribute, Part part)
{
    status_t status = ReadExtended(name, attribute);
    if (status == B_OK) {
        // ReadExtended leaves the type as raw. A value from the fallback store brings its type
        // along, so part makes no difference there.
        if (part == Part::DataAndType)
            attribute.type = ReadType(name);
        return B_OK;
    }
    // An unsupported file system can only have the value in the fallback store. A name merely
    // missing is looked up there only if the store exists, which spares the usual miss an attempt
    // to read it.
    if (status == B_NOT_SUPPORTED || (status == B_ENTRY_NOT_FOUND && HasFallback()))
        return ReadFallback(name, attribute);
    return status;
}

status_t AttributeStore::Write(const Attribute& attribute)
{
    status_t status = WriteExtended(attribute);
    // If the type finds no room, the value is already in place at this point; WriteToFallback
    // takes it out again.
    if (status == B_OK)
        status = WriteType(attribute.name.c_str(), attribute.type, Change::Put);
    if (status == B_OK) {
        // An older value that once had to go to the fallback store must not
        // come back if this one is removed later.
        if (HasFallback())
            WriteFallback(attribute, Change::Remove);
        return B_OK;
    }
    // A value or a type the extended attributes have no room for goes to
    // the fallback store, whole; any other failure is the caller's to hear.
    if (!NoRoom(status))
        return status;
    return WriteToFallback(attribute);
}

status_t AttributeStore::WriteToFallback(const Attribute& attribute)
{
    // The extended value, if any, goes, so it cannot hide the one written to
    // the fallback store; so does its entry in the type table.
    sys::fremovexattr(m_fd, DataName(attribute.name.c_str()).c_str());
    // Neither removal is checked: the name may well have no extended value or table entry, and the
    // result of the fallback write is what the caller needs.
    WriteType(attribute.name.c_str(), attribute.type, Change::Remove);
    return WriteFallback(attribute, Change::Put);
}

// Clears both places, and finding the name in either counts as success. A missing value or an
// unsupported file system moves on to the fallback store; another error returns before that store
// is touched.
status_t AttributeStore::Remove(const char* name)
{
    auto removed = sys::fremovexattr(m_fd, DataName(name).c_str());
    bool foundExtended = removed.Ok();
    if (foundExtended)
        WriteType(name, 0, Change::Remove);
    else if (removed.error.code != ENODATA && !Unsupported(removed.error.code))
        return removed.Status();
    bool foundFallback = false;
    if (HasFallback()) {
        Attribute gone;
        // Removal looks at the name alone, so type and data stay at their defaults.
        gone.name = name;
        foundFallback = WriteFallback(gone, Change::Remove) == B_OK;
    }
    return foundExtended || foundFallback ? B_OK : B_ENTRY_NOT_FOUND;
}

// Resets the attribute before asking, so nothing from an earlier use shows through. The type is
// always left as raw here.
status_t AttributeStore::ReadExtended(const char* name, Attribute& attribute)
{
    std::string dataName = DataName(name);
    attribute.name = name;
    attribute.type = B_RAW_TYPE;
    attribute.data.clear();
    // The value may change size between asking and reading (another process
    // writing it); ask again until a read fits.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A size of zero asks only for the value's length.
        auto size = sys::fgetxattr(m_fd, dataName.c_str(), nullptr, 0);
        if (!size.Ok()) {
            if (Unsupported(size.error.code))
                return B_NOT_SUPPORTED;
            return size.error.code == ENODATA ? B_ENTRY_NOT_FOUND : size.Status();
        }
        attribute.data.resize(static_cast<size_t>(size.value));
        auto read = sys::fgetxattr(m_fd, dataName.c_str(), attribute.data.data(), attribute.data.size());
        if (read.Ok()) {
            // The value may have shrunk since it was measured: 100 bytes asked for and 60 read
            // leaves 60.
            attribute.data.resize(static_cast<size_t>(read.value));
            return B_OK;
        }
        // ERANGE means the value grew past the buffer, the one failure that asking again can cure.
        if (read.error.code != ERANGE)
            return read.error.code == ENODATA ? B_ENTRY_NOT_FOUND : read.Status();
    }
    return B_BUFFER_OVERFLOW;
}

status_t AttributeStore::WriteExtended(const Attribute& attribute)
{
    auto written = sys::fsetxattr(m_fd, DataName(attribute.name.c_str()).c_str(), attribute.data.data(),
        attribute.data.size(), 0);
    if (!written.Ok())
        return Unsupported(written.error.code) ? B_NOT_SUPPORTED : written.Status();
    return B_OK;
}

// A name without an entry and a table that cannot be read both give the raw type, so a caller
// cannot tell them apart.
type_code AttributeStore::ReadType(const char* name)
{
    Attribute table;
    if (ReadExtended(TypesAttribute, table) != B_OK)
        return B_RAW_TYPE;
    for (const auto& [entry, type] : DecodeTypes(table.data)) {
        if (entry == name)
            return type;
    }
    return B_RAW_TYPE;
}

// The first look takes no lock and ends the call if the table already agrees. Otherwise the table
// is read again under the lock, because another program may have changed it in between.
status_t AttributeStore::WriteType(const char* name, type_code type, Change change)
{
    bool remove = change == Change::Remove;
    Attribute table;
    bool present = ReadExtended(TypesAttribute, table) == B_OK;
    auto types = DecodeTypes(table.data);
    auto entry = std::find_if(types.begin(), types.end(), [name](const auto& item) { return item.first == name; });
    if (remove ? entry == types.end() : (entry != types.end() && entry->second == type))
        return B_OK;  // nothing changes: the usual case, which writes nothing
    // Two programs may write the table at once; the node's lock keeps either
    // from losing the other's entries.
    sys::flock(m_fd, LOCK_EX);
    table.data.clear();
    present = ReadExtended(TypesAttribute, table) == B_OK;
    types = DecodeTypes(table.data);
    // The earlier iterator pointed into the list just replaced, so the entry has to be searched
    // for again.
    entry = std::find_if(types.begin(), types.end(), [name](const auto& item) { return item.first == name; });
    if (remove && entry != types.end())
        types.erase(entry);
    else if (!remove && entry != types.end())
        entry->second = type;
    else if (!remove)
        types.emplace_back(name, type);
    std::vector<uint8> bytes = EncodeTypes(types);
    status_t status = B_OK;
    // An empty table is removed rather than stored empty, which gives its room back to the file
    // system.
    if (bytes.empty() && present)
        status = sys::fremovexattr(m_fd, DataName(TypesAttribute).c_str()).Status();
    else if (!bytes.empty())
        status = sys::fsetxattr(m_fd, DataName(TypesAttribute).c_str(), bytes.data(), bytes.size(), 0).Status();
    sys::flock(m_fd, LOCK_UN);
    if (status == B_FROM_POSIX_ERROR(ENODATA))
        return B_OK;  // already gone
    // Folded into the one status that NoRoom knows, so that Write turns to the fallback store.
    if (status != B_OK && Unsupported(B_TO_POSIX_ERROR(status)))
        return B_NOT_SUPPORTED;
    return status;
}

status_t AttributeStore::ReadFallback(const char* name, Attribute& attribute)
{
    std::vector<uint8> bytes;
    status_t status = ReadWholeFile(FallbackPath(m_path), bytes);
    if (status != B_OK)
        return status;
    std::vector<Attribute> attributes;
    // A damaged store is an error of its own, not a missing attribute.
    if (!DecodeAttributes(bytes, attributes))
        return B_IO_ERROR;
    for (Attribute& found : attributes) {
        if (found.name == name) {
            attribute = std::move(found);
            return B_OK;
        }
    }
    return B_ENTRY_NOT_FOUND;
}

status_t AttributeStore::WriteFallback(const Attribute& attribute, Change change)
{
    bool remove = change == Change::Remove;
    // The node's own lock keeps two writers from losing each other's
    // attributes; the rename makes each new store appear whole.
    sys::flock(m_fd, LOCK_EX);
    std::string storePath = FallbackPath(m_path);
    std::vector<uint8> bytes;
    std::vector<Attribute> attributes;
    // A store that does not exist yet starts as an empty list.
    if (ReadWholeFile(storePath, bytes) == B_OK)
        DecodeAttributes(bytes, attributes);

    auto found = std::find_if(attributes.begin(), attributes.end(),
        [&](const Attribute& item) { return item.name == attribute.name; });
    if (remove && found == attributes.end()) {
        // The descriptor outlives this call and would keep the lock, so each way out has to
        // release it.
        sys::flock(m_fd, LOCK_UN);
        return B_ENTRY_NOT_FOUND;
    }
    if (remove)
        attributes.erase(found);
    else if (found != attributes.end())
        *found = attribute;
    else
        attributes.push_back(attribute);

    status_t status = B_OK;
    if (attributes.empty()) {
        // Removing the last attribute removes the file, after which HasFallback is false again.
        status = sys::unlink(storePath.c_str()).Status();
    } else {
        // The temporary file is in the store's own folder because a rename cannot cross file
        // systems. The process id keeps programs apart: for node "b" and process 42 it is
        // ".b.attributes.new.42".
        std::string temporary = storePath + ".new." + std::to_string(getpid());
        auto opened = sys::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!opened.Ok()) {
            status = opened.Status();
        } else {
            status = WriteWholeFile(opened.value, EncodeAttributes(attributes));
            sys::close(opened.value);
            // The rename waits for a complete write; on failure the old store stays as it was and
            // the temporary file goes.
            if (status == B_OK)
                status = sys::rename(temporary.c_str(), storePath.c_str()).Status();
            if (status != B_OK)
                sys::unlink(temporary.c_str());
        }
    }
    sys::flock(m_fd, LOCK_UN);
    return status;
}

}
