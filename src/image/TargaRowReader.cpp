/*
 * Reads Targa files, decoding run-length packets into plain rows and, in the shown form, turning
 * pixels into red, green, blue and alpha. Open checks the fixed header, keeps it with the image ID
 * and colour map in m_header, and saves the fields that Show needs. ReadStored leaves uncompressed
 * rows to PlainRowReader and otherwise decodes packets, whose unfinished part stays in members
 * from one call to the next. Rows must therefore be read in order, and ReadRest has to decode the
 * remaining ones to find the trailer.
 */
#include "image/TargaRowReader.h"

#include "image/ByteOrder.h"
#include "image/PlainRowWriter.h"
#include "image/ShownPixels.h"
#include "image/TargaRleWriter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t HeaderSize = 18;

// Also decides which image types are accepted: Open refuses a type for which this gives null.
const char* Kind(uint8 imageType)
{
    switch (imageType) {
    case 1: return "colour-mapped Targa";
    case 2: return "Targa";
    case 3: return "grey Targa";
    case 9: return "RLE colour-mapped Targa";
    case 10: return "RLE Targa";
    case 11: return "RLE grey Targa";
    }
    return nullptr;
}

bool ColourMapped(uint8 imageType)
{
    return imageType == 1 || imageType == 9;
}

bool Grey(uint8 imageType)
{
    return imageType == 3 || imageType == 11;
}

}

status_t TargaRowReader::Open(const std::string& path, RowForm form)
{
    Reset(form);
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    uint8 head[HeaderSize];
    // Only B_BAD_DATA is reworded. Any other error leaves m_reason empty, so Reason() gives the
    // source's own words.
    if (status_t read = m_source.Read(head, sizeof head); read != B_OK)
        return read == B_BAD_DATA ? Fail("is not a Targa image") : read;
    uint8 idLength = head[0];
    uint8 mapType = head[1];
    uint8 imageType = head[2];
    uint16 mapFirst = LittleEndian16(head + 3);
    uint16 mapLength = LittleEndian16(head + 5);
    uint8 mapEntryBits = head[7];
    uint16 width = LittleEndian16(head + 12);
    uint16 height = LittleEndian16(head + 14);
    uint8 pixelBits = head[16];
    uint8 descriptor = head[17];
    // Targa has no signature at its start, so the file is judged by whether its fields hold
    // possible values.
    if (Kind(imageType) == nullptr || mapType > 1 || (pixelBits != 8 && pixelBits != 15 && pixelBits != 16
        && pixelBits != 24 && pixelBits != 32))
        return Fail("is not a Targa image");
    if (width == 0 || height == 0)
        return Fail("is an empty Targa image");

    // Entry sizes round up to whole bytes: 256 entries of 15 bits take 512 bytes. Both factors
    // come from small header fields, which keeps the header below about 2 MB.
    size_t mapBytes = mapType == 1 ? size_t(mapLength) * ((mapEntryBits + 7) / 8) : 0;
    m_header.assign(head, head + sizeof head);
    m_header.resize(sizeof head + idLength + mapBytes);
    if (status_t read = m_source.Read(m_header.data() + sizeof head, idLength + mapBytes); read != B_OK)
        return read;

    m_width = width;
    m_height = height;
    // Bit 5 of the descriptor puts the origin at the top; without it the
    // bottom row comes first.
    m_bottomUp = (descriptor & 0x20) == 0;
    // Of the types Kind accepts, 9 to 11 are the run-length ones.
    m_runLength = imageType >= 9;
    // 15 bits round up to 2 bytes. The accepted depths give at most 4, which is the size of
    // m_runPixel.
    m_pixelBytes = (pixelBits + 7) / 8;
    StartRows(size_t(width) * m_pixelBytes);
    // A reader opened again must not go on with a packet of the earlier file.
    m_packetLeft = 0;
    m_layout = std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(pixelBits) + "-bit "
        + Kind(imageType) + (m_bottomUp ? " from the bottom up" : " from the top down");
    if (descriptor & 0x0f)
        m_layout += " with " + std::to_string(descriptor & 0x0f) + " alpha bits";

    m_imageType = imageType;
    m_pixelBits = pixelBits;
    m_alpha = (descriptor & 0x0f) != 0;
    m_fromRight = (descriptor & 0x10) != 0;
    m_mapStart = sizeof head + idLength;
    m_mapFirst = mapFirst;
    m_mapLength = mapType == 1 ? mapLength : 0;
    m_mapEntryBits = mapEntryBits;
    // Show relies on these checks to stay within a pixel or map entry: ShowColour would read 3
    // bytes of an 8-bit pixel. The stored form passes pixels on without interpreting them, so it
    // does without.
    if (form == RowForm::Shown) {
        if (ColourMapped(imageType) && (m_mapLength == 0 || pixelBits > 16
            || (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)))
            return Fail("is damaged: its colour map is not one its pixels can use");
        if (Grey(imageType) && pixelBits != 8 && pixelBits != 16)
            return Fail("is damaged: its grey pixels are neither 8 nor 16 bits");
        if (!ColourMapped(imageType) && !Grey(imageType) && pixelBits == 8)
            return Fail("is damaged: its true-colour pixels are 8 bits");
    }
    return B_OK;
}

// Writes through row.data() without resizing, so row must already hold m_width * m_pixelBytes
// bytes.
status_t TargaRowReader::ReadStored(std::vector<uint8>& row)
{
    if (!m_runLength)
        return PlainRowReader::ReadStored(row);
    uint8* out = row.data();
    int32 left = m_width;
    while (left > 0) {
        if (m_packetLeft == 0) {
            uint8 packet;
            if (status_t read = m_source.ReadByte(packet); read != B_OK)
                return read;
            m_packetIsRun = (packet & 0x80) != 0;
            m_packetLeft = (packet & 0x7f) + 1;
            if (m_packetIsRun) {
                if (status_t read = m_source.Read(m_runPixel, m_pixelBytes); read != B_OK)
                    return read;
            }
        }
        // Takes only what this row still needs. With a width of 100, a run of 128 fills the row
        // and leaves 28 pixels, which the next call takes from m_runPixel without reading a new
        // packet.
        int32 count = m_packetLeft < left ? m_packetLeft : left;
        if (m_packetIsRun) {
            for (int32 i = 0; i < count; i++, out += m_pixelBytes)
                std::memcpy(out, m_runPixel, m_pixelBytes);
        } else {
            if (status_t read = m_source.Read(out, count * m_pixelBytes); read != B_OK)
                return read;
            out += count * m_pixelBytes;
        }
        m_packetLeft -= count;
        left -= count;
    }
    return B_OK;
}

void TargaRowReader::ShowColour(const uint8* pixel, int bits, uint8* shown) const
{
    // Red is in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, so 0x7c00 is full red. The top
    // bit counts as alpha only for 16-bit pixels in a file that declares alpha bits.
    if (bits == 15 || bits == 16) {
        uint16 value = LittleEndian16(pixel);
        shown[0] = ShownSample((value >> 10) & 0x1f, 0x1f);
        shown[1] = ShownSample((value >> 5) & 0x1f, 0x1f);
        shown[2] = ShownSample(value & 0x1f, 0x1f);
        shown[3] = bits == 16 && m_alpha && (value & 0x8000) == 0 ? 0 : 255;
        return;
    }
    // The file stores blue first.
    shown[0] = pixel[2];
    shown[1] = pixel[1];
    shown[2] = pixel[0];
    shown[3] = bits == 32 && m_alpha ? pixel[3] : 255;
}

void TargaRowReader::Show(const uint8* stored, uint8* shown) const
{
    size_t entryBytes = (m_mapEntryBits + 7) / 8;
    for (int32 x = 0; x < m_width; x++) {
        const uint8* pixel = stored + size_t(x) * m_pixelBytes;
        // Rows stored from the right are mirrored: with a width of 4, the first stored pixel goes
        // to position 3.
        uint8* out = shown + size_t(m_fromRight ? m_width - 1 - x : x) * 4;
        if (Grey(m_imageType)) {
            // A 16-bit grey pixel is its grey and its alpha.
            out[0] = out[1] = out[2] = pixel[0];
            out[3] = m_pixelBits == 16 && m_alpha ? pixel[1] : 255;
        } else if (ColourMapped(m_imageType)) {
            uint32 index = m_pixelBits == 8 ? pixel[0] : LittleEndian16(pixel);
            // The map's first entry stands for index m_mapFirst, so with 8 there, index 10 uses
            // entry 2. The lower bound is tested first because the unsigned subtraction would
            // wrap. An index outside the map shows as opaque black.
            if (index < m_mapFirst || index - m_mapFirst >= m_mapLength) {
                std::memset(out, 0, 3);
                out[3] = 255;
                continue;
            }
            ShowColour(m_header.data() + m_mapStart + (index - m_mapFirst) * entryBytes, m_mapEntryBits, out);
        } else {
            ShowColour(pixel, m_pixelBits, out);
        }
    }
}

status_t TargaRowReader::ReadRest()
{
    if (!m_runLength)
        return PlainRowReader::ReadRest();
    // Run-length rows are decoded to know where they end.
    std::vector<uint8> row;
    while (RowsRead() < m_height) {
        if (status_t read = ReadRow(row); read != B_OK)
            return read;
    }
    // The image data must end with a packet's end. Pixel bytes left over from a raw packet would
    // otherwise be taken as the start of the trailer.
    if (m_packetLeft > 0)
        return Fail("is damaged: its last run-length packet goes past the image");
    return ReadTrailer();
}

// Needs a successful Open first, as the choice and the pixel size come from the file's header.
std::unique_ptr<RowWriter> TargaRowReader::MakeWriter() const
{
    if (m_runLength)
        return std::make_unique<TargaRleWriter>(m_pixelBytes);
    return std::make_unique<PlainRowWriter>();
}
