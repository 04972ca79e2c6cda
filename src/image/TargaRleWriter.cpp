/*
 * Compresses decoded Targa rows into run-length packets between a copied header and a trailer with
 * corrected offsets. Begin must come first, as it sets the sink the other methods write to.
 * WriteRow encodes each row by itself, and Finish takes the sink's position after the last row as
 * the trailer's new start, so nothing may be written between the two.
 */
#include "image/TargaRleWriter.h"

#include "image/ByteOrder.h"
#include "image/RowReader.h"

#include <cstring>

namespace {

constexpr char Signature[] = "TRUEVISION-XFILE.";  // and its NUL: 18 bytes
// Two 4-byte offsets, to the extension area and the developer directory, then the 18-byte
// signature.
constexpr size_t FooterSize = 26;
constexpr size_t ExtensionSize = 495;

}

TargaRleWriter::TargaRleWriter(size_t pixelBytes)
    : m_pixelBytes(pixelBytes)
{
}

status_t TargaRleWriter::Begin(ByteSink& sink, const RowReader& first)
{
    m_sink = &sink;
    return m_sink->Write(first.Header());
}

status_t TargaRleWriter::WriteRow(const std::vector<uint8>& row)
{
    size_t bpp = m_pixelBytes;
    size_t count = row.size() / bpp;
    auto same = [&](size_t a, size_t b) { return std::memcmp(&row[a * bpp], &row[b * bpp], bpp) == 0; };
    m_encoded.clear();
    size_t at = 0;
    while (at < count) {
        size_t run = 1;
        while (at + run < count && run < 128 && same(at, at + run))
            run++;
        if (run >= 2) {
            // The high bit marks a run and the low seven bits hold its length less one, hence the
            // limit of 128. Pixels A A A B C C become 0x82 A, 0x00 B, 0x81 C.
            m_encoded.push_back(static_cast<uint8>(0x80 | (run - 1)));
            m_encoded.insert(m_encoded.end(), row.begin() + at * bpp, row.begin() + (at + 1) * bpp);
            at += run;
            continue;
        }
        // Raw pixels up to the next pair of equal ones.
        size_t end = at + 1;
        // The test of end + 1 keeps same() from looking past the row when end is the last pixel.
        while (end < count && end - at < 128 && !(end + 1 < count && same(end, end + 1)))
            end++;
        m_encoded.push_back(static_cast<uint8>(end - at - 1));
        m_encoded.insert(m_encoded.end(), row.begin() + at * bpp, row.begin() + end * bpp);
        at = end;
    }
    return m_sink->Write(m_encoded);
}

status_t TargaRleWriter::Finish(const RowReader& top)
{
    // A copy, since top is const and the offsets are changed in place. Top must have been through
    // ReadRest, or its trailer is empty.
    std::vector<uint8> trailer = top.Trailer();
    uint64 oldOffset = top.TrailerOffset();
    uint64 newOffset = m_sink->Offset();
    uint64 oldEnd = oldOffset + trailer.size();
    bool tooFar = false;
    // An offset into the trailer moves with it; one before it (POV-Ray puts
    // 18, the start of the image data, as its scan line table) stays.
    auto move = [&](uint8* field) {
        uint32 offset = LittleEndian32(field);
        if (offset < oldOffset || offset >= oldEnd)
            return;
        // If the trailer moves from 5000 to 4200, an offset of 5100 becomes 4300. The sum is made
        // in 64 bits so that one too large for the field is noticed; the cut-off value is never
        // written out, as Finish fails first.
        uint64 moved = offset - oldOffset + newOffset;
        if (moved > 0xffffffffu)
            tooFar = true;
        PutLittleEndian32(field, static_cast<uint32>(moved));
    };
    auto inside = [&](uint32 offset, size_t size) {
        return offset >= oldOffset && offset - oldOffset + size <= trailer.size();
    };

    if (trailer.size() >= FooterSize
        && std::memcmp(trailer.data() + trailer.size() - 18, Signature, sizeof Signature) == 0) {
        uint8* footer = trailer.data() + trailer.size() - FooterSize;
        // Both are read before the footer is changed, because inside() and the pointers below
        // count in the old file's offsets.
        uint32 extension = LittleEndian32(footer);
        uint32 developer = LittleEndian32(footer + 4);
        if (extension != 0 && inside(extension, ExtensionSize)) {
            uint8* area = trailer.data() + (extension - oldOffset);
            move(area + 482);  // colour correction table
            move(area + 486);  // postage stamp
            // A scan line table in the trailer gives where the old rows
            // started, which no longer holds: the file says it has none.
            if (inside(LittleEndian32(area + 490), 1))
                PutLittleEndian32(area + 490, 0);
        }
        if (developer != 0 && inside(developer, 2)) {
            uint8* directory = trailer.data() + (developer - oldOffset);
            size_t tags = LittleEndian16(directory);
            // The directory is a 2-byte count and 10 bytes a tag, with the tag's data offset 2
            // bytes in. The count must be read before the full size can be checked.
            if (inside(developer, 2 + tags * 10)) {
                for (size_t tag = 0; tag < tags; tag++)
                    move(directory + 2 + tag * 10 + 2);
            }
        }
        move(footer);
        move(footer + 4);
    }
    if (tooFar)
        return Fail("cannot be written: its trailer would lie beyond where a Targa file can point", B_NOT_SUPPORTED);
    return m_sink->Write(trailer);
}
