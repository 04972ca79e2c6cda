/*
 * Parses the text header of a binary PPM or PGM file and turns its samples into pixels for
 * display. Open checks the two magic bytes, then has ReadNumber pull width, height and maximum
 * through ReadHeaderByte, which keeps each byte so that Header() gives the text exactly as the
 * file has it. The row size worked out from these goes to StartRows, and Show later relies on the
 * channel count and maximum that Open stored.
 */
#include "image/PpmRowReader.h"

#include "image/ByteOrder.h"
#include "image/ShownPixels.h"

namespace {

constexpr size_t HeaderLimit = 1024 * 1024;
// Rows of more than this are refused, not allocated: POV-Ray's widest
// (a PNG of a million pixels, 16-bit RGBA) take 8 MB.
constexpr uint64 RowLimit = 64 * 1024 * 1024;

bool IsBlank(uint8 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}

status_t PpmRowReader::ReadHeaderByte(uint8& byte)
{
    // The limit counts the two magic bytes too, and keeps an endless comment from filling memory.
    if (m_header.size() >= HeaderLimit)
        return Fail("is damaged: its header does not end");
    if (status_t read = m_source.ReadByte(byte); read != B_OK)
        return read;
    m_header.push_back(byte);
    return B_OK;
}

// Takes exactly one blank after the digits: the byte after the maximum's blank is already the
// first sample, even if its value looks like a blank.
status_t PpmRowReader::ReadNumber(uint32& value)
{
    uint8 c;
    for (;;) {
        if (status_t read = ReadHeaderByte(c); read != B_OK)
            return read;
        if (c == '#') {
            while (c != '\n' && c != '\r') {
                if (status_t read = ReadHeaderByte(c); read != B_OK)
                    return read;
            }
        } else if (!IsBlank(c)) {
            break;
        }
    }
    if (c < '0' || c > '9')
        return Fail("is damaged: its header holds no valid size");
    uint64 number = 0;
    while (c >= '0' && c <= '9') {
        number = number * 10 + (c - '0');
        // Checked after each digit, so the 64-bit number cannot overflow and the result fits the
        // int32 width and height.
        if (number > 0x7fffffff)
            return Fail("is damaged: its header holds no valid size");
        if (status_t read = ReadHeaderByte(c); read != B_OK)
            return read;
    }
    if (!IsBlank(c))
        return Fail("is damaged: its header holds no valid size");
    value = static_cast<uint32>(number);
    return B_OK;
}

status_t PpmRowReader::Open(const std::string& path, RowForm form)
{
    Reset(form);
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    uint8 magic[2];
    if (m_source.Read(magic, sizeof magic) != B_OK || magic[0] != 'P' || (magic[1] < '1' || magic[1] > '6'))
        return Fail("is not a PPM image");
    if (magic[1] != '6' && magic[1] != '5')
        return Fail("is a PPM image of a kind other than binary P6 or P5", B_NOT_SUPPORTED);
    m_header.assign(magic, magic + 2);
    uint32 width = 0;
    uint32 height = 0;
    uint32 maximum = 0;
    for (uint32* value : { &width, &height, &maximum }) {
        if (status_t read = ReadNumber(*value); read != B_OK)
            return read;
    }
    if (width == 0 || height == 0 || maximum == 0 || maximum > 65535)
        return Fail("is damaged: its header holds no valid size");
    int channels = magic[1] == '6' ? 3 : 1;
    // Worked out in 64 bits, since width may reach 0x7fffffff. A P6 row of 96 pixels takes 288
    // bytes with maximum 255 and 576 with maximum 1023.
    uint64 rowBytes = uint64(width) * channels * (maximum > 255 ? 2 : 1);
    m_channels = channels;
    m_maximum = maximum;
    if (rowBytes > RowLimit)
        return Fail("is too wide to be read", B_NOT_SUPPORTED);

    m_width = static_cast<int32>(width);
    m_height = static_cast<int32>(height);
    m_bottomUp = false;
    StartRows(static_cast<size_t>(rowBytes));
    m_layout = std::to_string(width) + " x " + std::to_string(height);
    const char* kind = channels == 3 ? "PPM" : "PGM";
    // Maximum 1023 gives "96 x 100 PPM with samples up to 1023", so files with different sample
    // ranges get different layouts.
    if (maximum == 255 || maximum == 65535)
        m_layout += std::string(", ") + (maximum == 255 ? "8" : "16") + "-bit " + kind;
    else
        m_layout += std::string(" ") + kind + " with samples up to " + std::to_string(maximum);
    return B_OK;
}

void PpmRowReader::Show(const uint8* stored, uint8* shown) const
{
    bool wide = m_maximum > 255;
    // With maximum 1023, a stored 512 is shown as (512 * 255 + 511) / 1023 = 128.
    auto sample = [&](size_t at) {
        uint32 value = wide ? BigEndian16(stored + at * 2) : stored[at];
        return ShownSample(value, m_maximum);
    };
    for (int32 x = 0; x < m_width; x++, shown += 4) {
        size_t at = size_t(x) * m_channels;
        shown[0] = sample(at);
        shown[1] = m_channels == 3 ? sample(at + 1) : shown[0];
        shown[2] = m_channels == 3 ? sample(at + 2) : shown[0];
        shown[3] = 255;
    }
}
