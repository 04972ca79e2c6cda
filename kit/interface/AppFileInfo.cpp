/*
 * Turns named resources into checked values. Each getter rejects bad arguments, asks Find for the
 * raw bytes by type and name, checks their size or ending, and only then writes its output. The
 * two text getters share CopyText for this. Nothing is cached, so each call searches again.
 */
#include "kit/interface/AppFileInfo.h"

#include "kit/app/Message.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/DisplayEngine.h"
#include "kit/storage/Resources.h"

#include <cstring>
#include <string_view>

BAppFileInfo::BAppFileInfo() = default;

// A null table drops the count and makes Find read the executable's own resources; a non-null
// table with count 0 finds nothing instead.
BAppFileInfo::BAppFileInfo(const kit::ResourceEntry* entries, size_t count)
    : m_entries(entries)
    , m_count(entries ? count : 0)
{
}

BAppFileInfo::~BAppFileInfo() = default;

status_t BAppFileInfo::InitCheck() const
{
    return B_OK;
}

// Null bytes mean not found, while size 0 with non-null bytes is a resource that exists but is
// empty.
BAppFileInfo::Blob BAppFileInfo::Find(type_code type, const char* name) const
{
    Blob blob;
    if (m_entries == nullptr) {
        blob.bytes = static_cast<const char*>(BResources().LoadResource(type, name, &blob.size));
        return blob;
    }
    for (size_t i = 0; i < m_count; ++i) {
        const kit::ResourceEntry& entry = m_entries[i];
        // Type alone is not enough, as the signature and the file type are both B_MIME_TYPE.
        // Unnamed entries are skipped before strcmp, and the first of several matches wins.
        if (entry.type == type && entry.name && std::strcmp(entry.name, name) == 0) {
            blob.bytes = static_cast<const char*>(entry.data);
            blob.size = entry.size;
            break;
        }
    }
    return blob;
}

// A text resource ends with its NUL and fits a buffer of capacity bytes.
status_t BAppFileInfo::CopyText(type_code type, const char* name, char* into, size_t capacity) const
{
    if (into == nullptr)
        return B_BAD_VALUE;
    Blob blob = Find(type, name);
    if (blob.bytes == nullptr)
        return B_ENTRY_NOT_FOUND;
    // The search stays within the blob, so text without a NUL, or an empty blob, is B_BAD_DATA.
    // For "a/b" with its NUL, size 4, length is 3 and four bytes are copied.
    const void* end = std::memchr(blob.bytes, '\0', blob.size);
    if (end == nullptr)
        return B_BAD_DATA;
    size_t length = static_cast<size_t>(static_cast<const char*>(end) - blob.bytes);
    if (length + 1 > capacity)
        return B_BAD_DATA;
    std::memcpy(into, blob.bytes, length + 1);
    return B_OK;
}

status_t BAppFileInfo::GetSignature(char* signature) const
{
    return CopyText(B_MIME_TYPE, kit::kSignatureResource, signature, B_MIME_TYPE_LENGTH);
}

status_t BAppFileInfo::GetType(char* type) const
{
    return CopyText(B_MIME_TYPE, kit::kFileTypeResource, type, B_MIME_TYPE_LENGTH);
}

status_t BAppFileInfo::GetAppFlags(uint32* flags) const
{
    if (flags == nullptr)
        return B_BAD_VALUE;
    Blob blob = Find(B_APP_FLAGS_TYPE, kit::kLaunchFlagsResource);
    if (blob.bytes == nullptr)
        return B_ENTRY_NOT_FOUND;
    if (blob.size != sizeof(uint32))
        return B_BAD_DATA;
    // Copied as bytes because resource data need not be aligned for a uint32.
    std::memcpy(flags, blob.bytes, sizeof(uint32));
    return B_OK;
}

status_t BAppFileInfo::GetVersionInfo(version_info* info, version_kind kind) const
{
    if (info == nullptr || (kind != B_APP_VERSION_KIND && kind != B_SYSTEM_VERSION_KIND))
        return B_BAD_VALUE;
    Blob blob = Find(B_VERSION_INFO_TYPE, kit::kVersionResource);
    if (blob.bytes == nullptr)
        return B_ENTRY_NOT_FOUND;
    size_t offset = static_cast<size_t>(kind) * sizeof(version_info);
    // With s for sizeof(version_info), the system's block starts at s and needs 2s bytes. A blob
    // of exactly s merely lacks that optional block, hence not found; other short sizes are
    // malformed.
    if (blob.size < offset + sizeof(version_info))
        return kind == B_SYSTEM_VERSION_KIND && blob.size == sizeof(version_info) ? B_ENTRY_NOT_FOUND : B_BAD_DATA;
    std::memcpy(info, blob.bytes + offset, sizeof(version_info));
    // The texts are fixed arrays; one written to the brim gets its end here.
    info->short_info[sizeof info->short_info - 1] = '\0';
    info->long_info[sizeof info->long_info - 1] = '\0';
    return B_OK;
}

status_t BAppFileInfo::GetSupportedTypes(BMessage* types) const
{
    if (types == nullptr)
        return B_BAD_VALUE;
    Blob blob = Find(B_MESSAGE_TYPE, kit::kSupportedTypesResource);
    if (blob.bytes == nullptr)
        return B_ENTRY_NOT_FOUND;
    std::string_view rest(blob.bytes, blob.size);
    // This check guarantees that find below succeeds; an npos would make end + 1 wrap to 0 and the
    // loop never finish.
    if (!rest.empty() && rest.back() != '\0')
        return B_BAD_DATA;
    // Emptied only after the checks, so an empty resource succeeds with no types.
    types->MakeEmpty();
    while (!rest.empty()) {
        size_t end = rest.find('\0');
        types->AddString("types", std::string(rest.substr(0, end)));
        rest.remove_prefix(end + 1);
    }
    return B_OK;
}

status_t BAppFileInfo::GetIcon(BBitmap* icon, icon_size which) const
{
    if (icon == nullptr || !icon->IsValid() || (which != B_MINI_ICON && which != B_LARGE_ICON))
        return B_BAD_VALUE;
    // Bounds are inclusive: a 32 pixel icon has the bounds 0, 0, 31, 31.
    auto side = static_cast<float>(which - 1);
    if (icon->Bounds() != BRect(0, 0, side, side))
        return B_BAD_VALUE;
    Blob blob = which == B_LARGE_ICON ? Find(B_LARGE_ICON_TYPE, kit::kLargeIconResource)
                                      : Find(B_MINI_ICON_TYPE, kit::kMiniIconResource);
    if (blob.bytes == nullptr)
        return B_ENTRY_NOT_FOUND;
    // An empty blob is bad data without asking the display to decode it.
    std::shared_ptr<kit::BitmapData> decoded = blob.size ? kit::Display().DecodeImage(blob.bytes, blob.size) : nullptr;
    if (!decoded || decoded->width != which || decoded->height != which)
        return B_BAD_DATA;
    // One copy suffices because both sides hold unpadded rows of the same size.
    std::memcpy(icon->Bits(), decoded->pixels.data(), decoded->pixels.size());
    return B_OK;
}
