/*
 * Reads a BMP file's header, checks it and works out how long each stored row is, then leaves the
 * walk over the rows to PlainRowReader. Open keeps all bytes before the pixel data in m_header,
 * since the colour table and the bit masks are taken from there. When shown pixels are asked for,
 * ReadShownLayout fills m_palette or m_masks once, and Show uses them to turn each stored row into
 * four bytes a pixel. Open must therefore have succeeded in the shown form before Show is called.
 */
#include "image/BmpRowReader.h"

#include "image/ByteOrder.h"
#include "image/ShownPixels.h"

#include <cstring>

namespace {

// Bounds the pixel data's offset, which comes from the file and decides how much memory m_header
// takes.
constexpr uint32 HeaderLimit = 64 * 1024 * 1024;
// Rows of more than this are refused, not allocated: POV-Ray's widest
// (a PNG of a million pixels, 16-bit RGBA) take 8 MB.
constexpr uint64 RowLimit = 64 * 1024 * 1024;
constexpr uint32 FileHeaderSize = 14;

// The compressions that store every row alike.
constexpr uint32 PlainRgb = 0;
constexpr uint32 BitFields = 3;
constexpr uint32 AlphaBitFields = 6;

}

status_t BmpRowReader::Open(const std::string& path, RowForm form)
{
    Reset(form);
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    // The 14-byte file header and the first 4 bytes of the information header, which give its size
    // and so tell which layout follows.
    uint8 start[18];
    if (m_source.Read(start, sizeof start) != B_OK || start[0] != 'B' || start[1] != 'M')
        return Fail("is not a BMP image");
    uint32 dataOffset = LittleEndian32(start + 10);
    uint32 infoSize = LittleEndian32(start + 14);
    // The oldest header has 12 bytes. Any other needs at least 40, as the fields below are read up
    // to its 36th byte.
    if (infoSize != 12 && infoSize < 40)
        return Fail("is not a BMP image");
    // In 64 bits: an information header said to be nearly 4 GB long must
    // not wrap around to a few bytes and pass.
    if (dataOffset < FileHeaderSize + uint64(infoSize) || dataOffset > HeaderLimit)
        return Fail("is damaged: its pixel data is not where its header says");
    m_header.assign(start, start + sizeof start);
    // The 18 bytes already read stay in front and the rest is read behind them. The offset is at
    // least 14 + 12 = 26 here, so the subtraction below cannot go under zero.
    m_header.resize(dataOffset);
    if (status_t read = m_source.Read(m_header.data() + sizeof start, dataOffset - sizeof start); read != B_OK)
        return read;
    const uint8* info = m_header.data() + FileHeaderSize;

    int64 width = 0;
    int64 height = 0;
    uint16 planes = 0;
    uint32 compression = PlainRgb;
    uint32 colours = 0;
    // The oldest header keeps its sizes as unsigned 16-bit numbers and has no compression or
    // colour count; the defaults above stand for those.
    if (infoSize == 12) {
        width = LittleEndian16(info + 4);
        height = LittleEndian16(info + 6);
        planes = LittleEndian16(info + 8);
        m_bits = LittleEndian16(info + 10);
    } else {
        // Read as signed, because a negative height marks rows stored from the top down.
        width = static_cast<int32>(LittleEndian32(info + 4));
        height = static_cast<int32>(LittleEndian32(info + 8));
        planes = LittleEndian16(info + 12);
        m_bits = LittleEndian16(info + 14);
        compression = LittleEndian32(info + 16);
        colours = LittleEndian32(info + 32);
    }
    // INT32_MIN is refused because its positive counterpart, 2147483648, does not fit in m_height.
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1
        || (m_bits != 1 && m_bits != 4 && m_bits != 8 && m_bits != 16 && m_bits != 24 && m_bits != 32))
        return Fail("is damaged: its header gives no valid size or pixel format");
    if (compression != PlainRgb && compression != BitFields && compression != AlphaBitFields)
        return Fail("is compressed, and the rows of a compressed BMP image cannot be joined", B_NOT_SUPPORTED);
    // Rounds the row's bits up to whole groups of 32. Five pixels of 24 bits are 120 bits: (120 +
    // 31) / 32 = 4 groups, so 16 bytes, of which the last is padding.
    uint64 rowBytes = (uint64(width) * m_bits + 31) / 32 * 4;
    if (rowBytes > RowLimit)
        return Fail("is too wide to be read", B_NOT_SUPPORTED);

    m_width = static_cast<int32>(width);
    m_height = static_cast<int32>(height < 0 ? -height : height);
    m_bottomUp = height > 0;
    m_layout = std::to_string(m_width) + " x " + std::to_string(m_height) + ", " + std::to_string(m_bits)
        + "-bit BMP" + (compression != PlainRgb ? " with bit masks" : "")
        + (m_bottomUp ? " from the bottom up" : " from the top down");
    // Stored rows are passed on as they are, so a file with a damaged colour table can still be
    // read in that form.
    if (form == RowForm::Shown) {
        if (status_t shown = ReadShownLayout(infoSize, compression, colours); shown != B_OK)
            return shown;
    }
    StartRows(static_cast<size_t>(rowBytes));
    return B_OK;
}

// Splits a mask into how far to shift and the largest value it can hold: 0x03e0 gives shift 5 and
// maximum 31. Zero returns early, as the search for the lowest set bit would never end.
BmpRowReader::Mask BmpRowReader::MaskOf(uint32 bits)
{
    Mask mask;
    if (bits == 0)
        return mask;
    mask.bits = bits;
    while (((bits >> mask.shift) & 1) == 0)
        mask.shift++;
    // A mask whose bits do not lie together is taken up to its first gap.
    uint32 shifted = bits >> mask.shift;
    int width = 0;
    while (width < 32 && ((shifted >> width) & 1) != 0)
        width++;
    // Shifting a 32-bit number by 32 is undefined, so a mask of all 32 bits gets its maximum
    // directly.
    mask.maximum = width == 32 ? 0xffffffffu : (1u << width) - 1;
    return mask;
}

status_t BmpRowReader::ReadShownLayout(uint32 infoSize, uint32 compression, uint32 colours)
{
    size_t afterInfo = FileHeaderSize + infoSize;
    if (compression != PlainRgb) {
        // The masks end the information header from its 40th byte on, or
        // follow a 40-byte one.
        size_t count = compression == AlphaBitFields || infoSize >= 56 ? 4 : 3;
        // Masks inside a longer header start at byte 54 of the file. After a 40-byte header they
        // start at 14 + 40, which is 54 as well.
        size_t at = infoSize >= 52 ? FileHeaderSize + 40 : afterInfo;
        if (at + count * 4 > m_header.size())
            return Fail("is damaged: its bit masks lie outside its header");
        for (size_t i = 0; i < count; i++)
            m_masks[i] = MaskOf(LittleEndian32(m_header.data() + at + i * 4));
        if (m_bits != 16 && m_bits != 32)
            return Fail("is damaged: only 16-bit and 32-bit pixels have bit masks");
        return B_OK;
    }
    // Without masks of its own, a 16-bit pixel has five bits for each colour, red highest; the top
    // bit is not used.
    if (m_bits == 16) {
        m_masks[0] = MaskOf(0x7c00);
        m_masks[1] = MaskOf(0x03e0);
        m_masks[2] = MaskOf(0x001f);
    } else if (m_bits == 24 || m_bits == 32) {
        m_masks[0] = MaskOf(0x00ff0000);
        m_masks[1] = MaskOf(0x0000ff00);
        m_masks[2] = MaskOf(0x000000ff);
        if (m_bits == 32)
            m_masks[3] = MaskOf(0xff000000);
    } else {
        // The colour table follows the information header, four bytes an
        // entry (blue, green, red, unused), or three in the oldest one.
        size_t entryBytes = infoSize == 12 ? 3 : 4;
        // A count of 0 means a full table, and a count too large is cut to one: at 4 bits, 0 and
        // 20 both give 16 entries, while 10 stays 10.
        size_t entries = colours == 0 || colours > (1u << m_bits) ? size_t(1) << m_bits : colours;
        // The table cannot reach past the header, whatever the count says.
        size_t room = (m_header.size() - afterInfo) / entryBytes;
        if (room < entries)
            entries = room;
        if (entries == 0)
            return Fail("is damaged: it has no colour table");
        // Always sized for every index the pixel's bits can form, 256 entries at 8 bits. An index
        // past the file's own table then finds opaque black instead of reading outside the vector.
        m_palette.assign((size_t(1) << m_bits) * 4, 0);
        for (size_t i = 0; i < size_t(1) << m_bits; i++)
            m_palette[i * 4 + 3] = 255;
        for (size_t i = 0; i < entries; i++) {
            const uint8* entry = m_header.data() + afterInfo + i * entryBytes;
            m_palette[i * 4] = entry[2];
            m_palette[i * 4 + 1] = entry[1];
            m_palette[i * 4 + 2] = entry[0];
        }
    }
    return B_OK;
}

// Gives missing where the mask has no bits; otherwise the bits are moved down and passed on with
// their maximum, which ShownSample needs to scale them. With mask 0x7c00, the pixel 0x7fff gives
// 31 of 31.
uint8 BmpRowReader::Sample(uint32 pixel, const Mask& mask, uint8 missing)
{
    if (mask.bits == 0 || mask.maximum == 0)
        return missing;
    return ShownSample((pixel >> mask.shift) & mask.maximum, mask.maximum);
}

void BmpRowReader::Show(const uint8* stored, uint8* shown) const
{
    for (int32 x = 0; x < m_width; x++, shown += 4) {
        if (m_bits <= 8) {
            size_t bit = size_t(x) * m_bits;
            // The leftmost pixel lies in a byte's highest bits. At 4 bits, pixel 2 starts at bit
            // 8: byte 1, shifted down by 4; pixel 3 starts at bit 12: the same byte, not shifted.
            uint32 index = (stored[bit / 8] >> (8 - m_bits - bit % 8)) & ((1u << m_bits) - 1);
            std::memcpy(shown, &m_palette[index * 4], 4);
            continue;
        }
        uint32 pixel = 0;
        const uint8* at = stored + size_t(x) * (m_bits / 8);
        if (m_bits == 16)
            pixel = LittleEndian16(at);
        else if (m_bits == 24)
            pixel = uint32(at[0]) | uint32(at[1]) << 8 | uint32(at[2]) << 16;
        else
            pixel = LittleEndian32(at);
        shown[0] = Sample(pixel, m_masks[0], 0);
        shown[1] = Sample(pixel, m_masks[1], 0);
        shown[2] = Sample(pixel, m_masks[2], 0);
        // A pixel without alpha bits is opaque, whereas a colour without bits counts as 0.
        shown[3] = Sample(pixel, m_masks[3], 255);
    }
}
