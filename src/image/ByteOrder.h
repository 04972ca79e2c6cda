#pragma once

#include "kit/support/SupportDefs.h"

// Integers as image files keep them: Targa and BMP with the low byte first,
// PNG and OpenEXR's neighbours with the high byte first.
inline uint16 LittleEndian16(const uint8* bytes)
{
    return static_cast<uint16>(bytes[0] | bytes[1] << 8);
}

inline uint32 LittleEndian32(const uint8* bytes)
{
    return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24;
}

inline void PutLittleEndian32(uint8* into, uint32 value)
{
    for (int i = 0; i < 4; i++)
        into[i] = static_cast<uint8>(value >> (8 * i));
}

inline uint16 BigEndian16(const uint8* bytes)
{
    return static_cast<uint16>(bytes[0] << 8 | bytes[1]);
}

inline uint32 BigEndian32(const uint8* bytes)
{
    return uint32(bytes[0]) << 24 | uint32(bytes[1]) << 16 | uint32(bytes[2]) << 8 | bytes[3];
}
