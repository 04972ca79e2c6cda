#pragma once

#include "kit/support/SupportDefs.h"

// Open modes of BFile. The values are the platform's own; BFile translates
// them into the system's open flags.
enum : uint32 {
    B_READ_ONLY = 0x0000,
    B_WRITE_ONLY = 0x0001,
    B_READ_WRITE = 0x0002,
    B_CREATE_FILE = 0x0200,
    B_ERASE_FILE = 0x0400,
    B_FAIL_IF_EXISTS = 0x0800,
    B_OPEN_AT_END = 0x1000,
};

inline constexpr int32 B_FILE_NAME_LENGTH = 256;
inline constexpr int32 B_PATH_NAME_LENGTH = 4096;
inline constexpr int32 B_ATTR_NAME_LENGTH = 250;
// A MIME type's text with its closing NUL, such as an application's signature.
inline constexpr int32 B_MIME_TYPE_LENGTH = B_ATTR_NAME_LENGTH - 15;

struct attr_info {
    type_code type;
    off_t size;
};
