/*
 * Reads a Radiance HDR image from start to end: header lines, a resolution line, then one scanline
 * for each ReadRow. Each scanline is decoded into m_pixels, even when only its stored bytes are
 * wanted, because its length is known only by following its runs. The stored form returns those
 * bytes, or an encoding made anew where old-style runs occur; the shown form turns m_pixels into
 * 8-bit pixels. The last pixel in m_pixels carries over to the next scanline, so rows must be read
 * in order.
 */
#include "image/HdrRowReader.h"

#include "image/ByteOrder.h"
#include "image/PlainRowWriter.h"
#include "image/ShownPixels.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t HeaderLimit = 1024 * 1024;
// Wider rows are refused, not allocated (64 MB of pixels).
constexpr int32 WidthLimit = 16 * 1024 * 1024;
// Readers take a scanline as new-style run-length data only at these widths.
constexpr int32 RunLengthMinimum = 8;
// The width is written in two bytes with the top bit clear, so 32767 is the most it can say.
constexpr int32 RunLengthMaximum = 0x7fff;

bool RunLengthWidth(int32 width)
{
    return width >= RunLengthMinimum && width <= RunLengthMaximum;
}

// Encodes a scanline the new-style way, each of the four components on its
// own, runs of four or more as runs, as Radiance's own writer does.
void EncodeRunLength(const std::vector<uint8>& pixels, int32 width, std::vector<uint8>& record)
{
    // A count byte above 128 means a run of count - 128, any other a literal of that many bytes;
    // hence runs stop at 127 and literals at 128. The values 5 5 7 7 7 7 7 7 become 2 5 5 134 7.
    record = { 2, 2, static_cast<uint8>(width >> 8), static_cast<uint8>(width & 0xff) };
    auto value = [&](int32 x, int component) { return pixels[size_t(x) * 4 + component]; };
    for (int component = 0; component < 4; component++) {
        int32 at = 0;
        while (at < width) {
            // The next run of four or more equal values, if any.
            int32 runStart = at;
            int32 run = 0;
            while (runStart < width) {
                run = 1;
                while (runStart + run < width && run < 127
                    && value(runStart + run, component) == value(runStart, component))
                    run++;
                if (run >= 4)
                    break;
                // A run shorter than four is passed over and joins the literal written before the
                // next long run.
                runStart += run;
                run = 0;
            }
            while (at < runStart) {
                int32 literal = runStart - at < 128 ? runStart - at : 128;
                record.push_back(static_cast<uint8>(literal));
                for (int32 i = 0; i < literal; i++)
                    record.push_back(value(at + i, component));
                at += literal;
            }
            if (run >= 4) {
                record.push_back(static_cast<uint8>(128 + run));
                record.push_back(value(runStart, component));
                at = runStart + run;
            }
        }
    }
}

}

// Gives the line without its newline, while m_header keeps every byte as it came. The limit counts
// the whole header, not one line.
status_t HdrRowReader::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        if (m_header.size() >= HeaderLimit)
            return Fail("is damaged: its header does not end");
        uint8 c;
        if (status_t read = m_source.ReadByte(c); read != B_OK)
            return read;
        m_header.push_back(c);
        if (c == '\n')
            return B_OK;
        line.push_back(static_cast<char>(c));
    }
}

status_t HdrRowReader::Open(const std::string& path, RowForm form)
{
    Reset(form);
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    std::string line;
    if (ReadLine(line) != B_OK || line.compare(0, 2, "#?") != 0)
        return Fail("is not a Radiance HDR image");
    std::string format = "32-bit_rle_rgbe";
    for (;;) {
        if (status_t read = ReadLine(line); read != B_OK)
            return read;
        if (line.empty())
            break;
        if (line.compare(0, 7, "FORMAT=") == 0)
            format = line.substr(7);
    }
    if (status_t read = ReadLine(line); read != B_OK)
        return read;
    char vertical = 0;
    long height = 0;
    long width = 0;
    int used = 0;
    // "-Y 480 +X 640" gives three values and a used of 13, the line's full length; that comparison
    // refuses anything after the width. Lines that begin with X, or have -X, stop matching early.
    if (std::sscanf(line.c_str(), "%cY %ld +X %ld%n", &vertical, &height, &width, &used) != 3
        || (vertical != '-' && vertical != '+') || used != static_cast<int>(line.size()))
        return Fail("stores its pixels in an order other than row by row from the left, which cannot be joined",
            B_NOT_SUPPORTED);
    if (width < 1 || height < 1 || height > 0x7fffffff)
        return Fail("is damaged: its resolution line gives no valid size");
    if (width > WidthLimit)
        return Fail("is too wide to be read", B_NOT_SUPPORTED);

    m_width = static_cast<int32>(width);
    m_height = static_cast<int32>(height);
    m_bottomUp = vertical == '+';
    m_rowsRead = 0;
    m_pixels.assign(size_t(m_width) * 4, 0);
    m_havePrevious = false;
    m_layout = std::to_string(width) + " x " + std::to_string(height) + " Radiance HDR (" + format + ")"
        + (m_bottomUp ? " from the bottom up" : "");
    return B_OK;
}

status_t HdrRowReader::ReadRow(std::vector<uint8>& row)
{
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    // These four bytes are either the mark and width of a run-length scanline or already the first
    // flat pixel, so they are handed on to whichever method reads the rest.
    uint8 start[4];
    if (status_t read = m_source.Read(start, sizeof start); read != B_OK)
        return read;
    bool runLength = RunLengthWidth(m_width) && start[0] == 2 && start[1] == 2 && (start[2] & 0x80) == 0;
    std::vector<uint8>& record = m_form == RowForm::Stored ? row : m_record;
    status_t read = runLength ? ReadRunLengthRecord(start, record) : ReadFlatRecord(start, record);
    if (read != B_OK)
        return read;
    m_rowsRead++;
    m_havePrevious = true;
    if (m_form == RowForm::Shown)
        Show(row);
    return B_OK;
}

void HdrRowReader::Show(std::vector<uint8>& row) const
{
    // A pixel's three mantissas share its exponent, taken as Radiance
    // takes it: the middle of each mantissa's step.
    row.resize(size_t(m_width) * 4);
    for (size_t x = 0; x < size_t(m_width); x++) {
        const uint8* rgbe = &m_pixels[x * 4];
        uint8* shown = &row[x * 4];
        // An exponent of 0 means black whatever the mantissas hold; without the test the added
        // half would give a faint colour. With exponent 129 the scale is 1/128, so a mantissa of
        // 128 gives 128.5 / 128, about 1.004.
        float scale = rgbe[3] == 0 ? 0.0f : std::ldexp(1.0f, int(rgbe[3]) - (128 + 8));
        for (int c = 0; c < 3; c++)
            shown[c] = rgbe[3] == 0 ? 0 : ShownLinear((float(rgbe[c]) + 0.5f) * scale);
        shown[3] = 255;
    }
}

status_t HdrRowReader::ReadRunLengthRecord(const uint8* start, std::vector<uint8>& record)
{
    std::string where = "is damaged: its scanline " + std::to_string(m_rowsRead + 1);
    if (BigEndian16(start + 2) != m_width)
        return Fail(where + " is not as wide as the image");
    record.assign(start, start + 4);
    for (int component = 0; component < 4; component++) {
        int32 x = 0;
        while (x < m_width) {
            uint8 count;
            if (status_t read = m_source.ReadByte(count); read != B_OK)
                return read;
            record.push_back(count);
            if (count > 128) {
                uint8 value;
                if (status_t read = m_source.ReadByte(value); read != B_OK)
                    return read;
                record.push_back(value);
                // Compared with the room left before a pixel is written, so x cannot pass the
                // width. A count of 200 stands for 72 equal values.
                if (count - 128 > m_width - x)
                    return Fail(where + " runs past the image's edge");
                for (int32 end = x + count - 128; x < end; x++)
                    m_pixels[size_t(x) * 4 + component] = value;
            } else {
                // A count of 0 would leave x where it is, so it is refused along with one that is
                // too long.
                if (count == 0 || count > m_width - x)
                    return Fail(where + " runs past the image's edge");
                size_t at = record.size();
                record.resize(at + count);
                if (status_t read = m_source.Read(record.data() + at, count); read != B_OK)
                    return read;
                for (int32 i = 0; i < count; i++, x++)
                    m_pixels[size_t(x) * 4 + component] = record[at + i];
            }
        }
    }
    return B_OK;
}

status_t HdrRowReader::ReadFlatRecord(const uint8* start, std::vector<uint8>& record)
{
    // Flat pixels, among which an old-style run (1, 1, 1, n) repeats the
    // pixel before n times, n shifted by 8 more bits for each run that
    // follows a run.
    std::string where = "is damaged: its scanline " + std::to_string(m_rowsRead + 1);
    // Copied before m_pixels is overwritten, as a run at the start of this scanline repeats the
    // last pixel of the one before.
    std::vector<uint8> previous(m_pixels.end() - 4, m_pixels.end());
    bool havePrevious = m_havePrevious;
    bool repeats = false;
    int shift = 0;
    uint8 pixel[4];
    std::memcpy(pixel, start, 4);
    int32 x = 0;
    for (;;) {
        if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
            if (!havePrevious)
                return Fail(where + " repeats a pixel before the first one");
            // Runs in a row build one number, low byte first: (1, 1, 1, 44) and then (1, 1, 1, 1)
            // repeat the pixel 44 + 256 = 300 times.
            uint64 count = uint64(pixel[3]) << shift;
            if (count > uint64(m_width - x))
                return Fail(where + " runs past the image's edge");
            for (uint64 i = 0; i < count; i++, x++)
                std::memcpy(&m_pixels[size_t(x) * 4], previous.data(), 4);
            shift += 8;
            repeats = true;
        } else {
            std::memcpy(&m_pixels[size_t(x) * 4], pixel, 4);
            previous.assign(pixel, pixel + 4);
            havePrevious = true;
            x++;
            shift = 0;
        }
        // Tested before the next read, which would otherwise take four bytes of the following
        // scanline.
        if (x == m_width)
            break;
        // Reached when four runs in a row have not filled the scanline; this also ends a chain of
        // runs whose counts are 0.
        if (shift > 24)
            return Fail(where + " has a run that is too long");
        if (status_t read = m_source.Read(pixel, 4); read != B_OK)
            return read;
    }
    // Without runs the pixels are the file's own bytes. With them the scanline is written out
    // anew, so that the record no longer leans on the scanline before it.
    if (!repeats)
        record = m_pixels;
    else if (RunLengthWidth(m_width))
        EncodeRunLength(m_pixels, m_width, record);
    else
        record = m_pixels;  // flat: decoded, no pixel can read as a run
    return B_OK;
}

// No table says where scanlines end, so the rest must be decoded to reach what follows the last
// one. This also finds damage in the rows left.
status_t HdrRowReader::ReadRest()
{
    std::vector<uint8> row;
    while (m_rowsRead < m_height) {
        if (status_t read = ReadRow(row); read != B_OK)
            return read;
    }
    return ReadTrailer();
}

std::unique_ptr<RowWriter> HdrRowReader::MakeWriter() const
{
    return std::make_unique<PlainRowWriter>();
}
