#pragma once

#include "kit/storage/StorageDefs.h"
#include "kit/support/SupportDefs.h"

class BBitmap;
class BMessage;

namespace kit {
struct ResourceEntry;
}

// Type codes of the resources by which an application describes itself.
enum : type_code {
    B_APP_FLAGS_TYPE = 'APPF',
    B_VERSION_INFO_TYPE = 'APPV',
    B_LARGE_ICON_TYPE = 'ICON',
    B_MINI_ICON_TYPE = 'MICN',
};

namespace kit {

// Those resources are found by their names; their ids are the
// application's own choice. What each one holds:
//   signature        B_MIME_TYPE, the signature with its closing NUL
//   launch flags     B_APP_FLAGS_TYPE, one uint32 (B_MULTIPLE_LAUNCH, ...)
//   version          B_VERSION_INFO_TYPE, the application's version_info,
//                    optionally followed by the system's
//   file type        B_MIME_TYPE, the executable's own type with its NUL
//   supported types  B_MESSAGE_TYPE, the document types the application
//                    opens, each with its closing NUL, one after another;
//                    no bytes at all for none
//   icons            B_LARGE_ICON_TYPE (32 x 32) and B_MINI_ICON_TYPE
//                    (16 x 16): a picture the kit can decode, such as a PNG
inline constexpr const char* kSignatureResource = "BEOS:APP_SIG";
inline constexpr const char* kLaunchFlagsResource = "BEOS:APP_FLAGS";
inline constexpr const char* kVersionResource = "BEOS:APP_VERSION";
inline constexpr const char* kFileTypeResource = "BEOS:TYPE";
inline constexpr const char* kSupportedTypesResource = "BEOS:FILE_TYPES";
inline constexpr const char* kLargeIconResource = "BEOS:L:STD_ICON";
inline constexpr const char* kMiniIconResource = "BEOS:M:STD_ICON";

}

// Varieties of a release.
enum : uint32 {
    B_APPV_DEVELOPMENT = 0,
    B_APPV_ALPHA = 1,
    B_APPV_BETA = 2,
    B_APPV_GAMMA = 3,
    B_APPV_GOLDEN_MASTER = 4,
    B_APPV_FINAL = 5,
};

struct version_info {
    uint32 major;
    uint32 middle;
    uint32 minor;
    uint32 variety;
    uint32 internal;
    char short_info[64];
    char long_info[256];
};

enum version_kind {
    B_APP_VERSION_KIND = 0,
    B_SYSTEM_VERSION_KIND = 1,
};

enum icon_size {
    B_MINI_ICON = 16,
    B_LARGE_ICON = 32,
};

// What an application says of itself in its resources: by default those
// built into the running executable (kit/storage/Resources.h), or a table
// of resources given to the constructor, which must outlive the object.
// Each getter gives B_ENTRY_NOT_FOUND when the resource is missing and
// B_BAD_DATA when it does not hold what it should; the output is left alone
// then.
class BAppFileInfo {
public:
    BAppFileInfo();
    BAppFileInfo(const kit::ResourceEntry* entries, size_t count);
    virtual ~BAppFileInfo();

    status_t InitCheck() const;

    // signature and type need B_MIME_TYPE_LENGTH bytes.
    status_t GetSignature(char* signature) const;
    status_t GetAppFlags(uint32* flags) const;
    // The texts always end with a NUL within their arrays.
    status_t GetVersionInfo(version_info* info, version_kind kind) const;
    status_t GetType(char* type) const;
    // Replaces whatever types held with a "types" string per type.
    status_t GetSupportedTypes(BMessage* types) const;
    // icon must be a B_RGBA32 bitmap of exactly the icon's size.
    status_t GetIcon(BBitmap* icon, icon_size which) const;

private:
    struct Blob {
        const char* bytes = nullptr;
        size_t size = 0;
    };
    Blob Find(type_code type, const char* name) const;
    status_t CopyText(type_code type, const char* name, char* into, size_t capacity) const;

    const kit::ResourceEntry* m_entries = nullptr;
    size_t m_count = 0;
};
