#pragma once

// The platform's basic types. Programs written for the kit use these names
// rather than the <cstdint> spellings, so the sizes stay explicit at every
// call site that touches a file format or a message field.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;

using status_t = int32;
using bigtime_t = int64;  // microseconds
using type_code = uint32;

// Four-character type codes of typed data: message fields and node
// attributes. The values are the platform's, so files written by other
// programs of the platform keep their meaning.
enum : type_code {
    B_ANY_TYPE = 'ANYT',
    B_BOOL_TYPE = 'BOOL',
    B_DOUBLE_TYPE = 'DBLE',
    B_FLOAT_TYPE = 'FLOT',
    B_INT8_TYPE = 'BYTE',
    B_INT16_TYPE = 'SHRT',
    B_INT32_TYPE = 'LONG',
    B_INT64_TYPE = 'LLNG',
    B_MESSAGE_TYPE = 'MSGG',
    B_MIME_TYPE = 'MIMS',
    B_POINTER_TYPE = 'PNTR',
    B_POINT_TYPE = 'BPNT',
    B_RAW_TYPE = 'RAWT',
    B_RECT_TYPE = 'RECT',
    B_REF_TYPE = 'RREF',
    B_STRING_TYPE = 'CSTR',
    B_UINT32_TYPE = 'ULNG',
};

#include "kit/support/Errors.h"
