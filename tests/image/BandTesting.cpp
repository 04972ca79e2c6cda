/*
 * Drives POV-Ray and ImageMagick as child processes and decodes PNG, Radiance HDR, Targa and
 * OpenEXR files, so that a test can compare images byte by byte. The batch helpers start every
 * process before waiting for the first, and collect the results in the order given. The PNG
 * functions build on one path: a file is cut into chunks, its IDAT data inflated into filtered
 * rows, and the filters undone; rewriting runs the same path and then back again. Failures come
 * back as values such as an empty result, -1, a false flag or a complaint text, which the caller
 * has to check.
 */
#include "BandTesting.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include <zlib.h>

#include <ImfArray.h>
#include <ImfRgbaFile.h>

namespace band_testing {

using testing_support::ChildProcess;

// Fills in status and errors of the runs in place. The first loop only starts the processes and
// the second only waits, which is what lets them render side by side; children[i] belongs to
// runs[i].
void RenderAll(const std::string& scene, std::vector<PovRayRun>& runs)
{
    std::vector<std::unique_ptr<ChildProcess>> children;
    // POV-Ray runs in the scene's folder and is given the names from there,
    // as a person does in a terminal: it reads no byte outside ASCII in a
    // path, and a user's folders may hold them.
    std::filesystem::path sceneFile(scene);
    std::string folder = sceneFile.parent_path().string();
    for (PovRayRun& run : runs) {
        // The output folder as seen from the scene's folder: for a scene in /tmp/a and output in
        // /tmp/a/png/whole this is "png/whole".
        std::string output = std::filesystem::path(run.outputFolder).lexically_relative(folder).string();
        // The shell takes the folder as $0 and the POV-Ray command as $@, so neither is pasted
        // into the script text and spaces or quotes in them do no harm. Through exec POV-Ray takes
        // the shell's place, and the status waited for is its own.
        std::vector<std::string> argv = { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder, "/usr/bin/povray",
            "+I" + sceneFile.filename().string(), "-D", "-P", "+WT1", "+O" + output + "/" };
        argv.insert(argv.end(), run.options.begin(), run.options.end());
        children.push_back(std::make_unique<ChildProcess>(argv, std::vector<std::string> { "HOME=" + run.outputFolder }));
    }
    for (size_t i = 0; i < runs.size(); i++) {
        runs[i].status = children[i]->Wait(std::chrono::seconds(90));
        children[i]->WaitForStreamsToClose();
        if (runs[i].status != 0)
            runs[i].errors = children[i]->Errors();
    }
}

// The count is read from the error stream because compare prints its metric there; "null:"
// discards the picture of the differences it would otherwise write.
std::string DifferingPixels(const std::string& a, const std::string& b)
{
    ChildProcess compare({ "/usr/bin/compare", "-metric", "AE", a, b, "null:" });
    int status = compare.Wait(std::chrono::seconds(30));
    compare.WaitForStreamsToClose();
    std::string text = compare.Errors();
    // compare says 0 and exits with 0 for equal pixels, the count and 1 for
    // differing ones, and 2 when it cannot compare.
    return status == 2 ? "compare failed: " + text : text;
}

std::vector<std::string> PropertiesOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> argv = { "/usr/bin/identify", "-format", "%m %wx%h depth %z alpha %A %[channels]\n" };
    argv.insert(argv.end(), paths.begin(), paths.end());
    ChildProcess identify(argv);
    identify.Wait(std::chrono::seconds(30));
    identify.WaitForStreamsToClose();
    std::vector<std::string> lines;
    // Complaints are appended to the output and become lines of their own, so a caller that checks
    // the number of lines notices an image that could not be read.
    std::string text = identify.Output() + identify.Errors();
    // Splits at line ends: "a\nb\n" gives "a" and "b", with no empty entry after the last line
    // end, and a last line without one is kept too.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

namespace {

// Each byte goes through uint8_t first: where char is signed, a byte of 0x80 or more would
// otherwise spread its sign over the higher bits. The caller makes sure that four bytes are there.
uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
        | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

}

// A chunk is 12 bytes (length, type, checksum) plus its data, and the first one follows the 8-byte
// signature. A chunk that runs past the end of the file ends the list, and the whole ones before
// it are still returned.
std::vector<PngChunk> PngChunks(const std::string& file)
{
    std::string bytes = testing_support::ReadFile(file);
    std::vector<PngChunk> chunks;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        size_t length = BigEndian32(bytes, at);
        if (at + 12 + length > bytes.size())
            break;
        chunks.push_back({ bytes.substr(at + 4, 4), bytes.substr(at, 12 + length) });
        at += 12 + length;
    }
    return chunks;
}

// The flag ok is set only after the last row, so every early return hands back an image marked as
// unreadable, even if some of its rows are filled in.
Rgbe DecodeHdr(const std::string& file)
{
    Rgbe image;
    std::string bytes = testing_support::ReadFile(file);
    // An empty line ends the header's text, and the resolution line comes right after it, at end +
    // 2.
    size_t end = bytes.find("\n\n");
    if (end == std::string::npos)
        return image;
    size_t line = bytes.find('\n', end + 2);
    if (line == std::string::npos
        || std::sscanf(bytes.c_str() + end + 2, "-Y %d +X %d", &image.height, &image.width) != 2)
        return image;
    image.header = bytes.substr(0, line + 1);
    size_t at = line + 1;
    // Gives -1 past the end of the file, which the run-length branch below takes as a bad count
    // and stops at.
    auto byte = [&]() -> int { return at < bytes.size() ? uint8_t(bytes[at++]) : -1; };
    image.pixels.assign(size_t(image.width) * image.height * 4, 0);
    uint8_t last[4] = {};
    for (int y = 0; y < image.height; y++) {
        uint8_t* row = &image.pixels[size_t(y) * image.width * 4];
        if (at + 4 > bytes.size())
            return image;
        // A run-length scanline opens with 2, 2 and the width in two bytes, whose high byte is
        // below 0x80. Widths outside 8 to 32767 cannot be stored that way, so there the same bytes
        // are an ordinary pixel.
        bool newStyle = image.width >= 8 && image.width < 32768 && uint8_t(bytes[at]) == 2
            && uint8_t(bytes[at + 1]) == 2 && (uint8_t(bytes[at + 2]) & 0x80) == 0;
        if (newStyle) {
            at += 4;
            // The scanline holds all red bytes, then all green, blue and exponent bytes; component
            // c of pixel x lands at 4 * x + c.
            for (int c = 0; c < 4; c++) {
                for (int x = 0; x < image.width;) {
                    int count = byte();
                    if (count <= 0)
                        return image;
                    // A count above 128 is a run: 131 repeats the next byte 3 times. Counts from 1
                    // to 128 are followed by that many separate bytes.
                    if (count > 128) {
                        int value = byte();
                        for (int i = 0; i < count - 128 && x < image.width; i++)
                            row[4 * x++ + c] = uint8_t(value);
                    } else {
                        for (int i = 0; i < count && x < image.width; i++)
                            row[4 * x++ + c] = uint8_t(byte());
                    }
                }
            }
        } else {
            // Run markers that follow each other are the digits of one count, lowest first: 1 1 1
            // 5 and then 1 1 1 1 repeat the pixel 5 + 256 = 261 times. An ordinary pixel starts
            // the digits anew.
            int shift = 0;
            for (int x = 0; x < image.width;) {
                uint8_t pixel[4];
                for (uint8_t& part : pixel)
                    part = uint8_t(byte());
                if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
                    for (int i = 0; i < (pixel[3] << shift) && x < image.width; i++, x++)
                        std::copy(last, last + 4, row + 4 * x);
                    shift += 8;
                } else {
                    std::copy(pixel, pixel + 4, row + 4 * x++);
                    std::copy(pixel, pixel + 4, last);
                    shift = 0;
                }
            }
        }
        // Kept after scanlines of either style, since an old-style run at the start of the next
        // row repeats this pixel.
        std::copy(row + 4 * (image.width - 1), row + 4 * image.width, last);
    }
    image.ok = true;
    return image;
}

// Returns the empty text when a pixel that must be written out would be read as a marker; such an
// image cannot be expressed in this style.
std::string OldStyleHdr(const Rgbe& image)
{
    std::string out = image.header;
    // Points at the last pixel written out, and stays null until there is one, so the file's first
    // pixel is never part of a run.
    const uint8_t* last = nullptr;
    bool afterRun = false;
    size_t count = image.pixels.size() / 4;
    for (size_t i = 0; i < count; i++) {
        const uint8_t* pixel = &image.pixels[i * 4];
        // Pixels left in this row, this one included: at width 96, i = 100 is the fifth pixel of
        // the second row and leaves 92.
        size_t left = image.width - i % image.width;
        size_t run = 0;
        // A run right after a run would count in units of 256; each
        // scanline starts counting anew.
        if (left == size_t(image.width))
            afterRun = false;
        // A run stays within its row and its count within one byte, but the pixel it repeats may
        // be from the row above. Five equal pixels at the very start become one pixel and a run of
        // 4.
        while (last && !afterRun && run < left && run < 255 && std::equal(last, last + 4, &image.pixels[(i + run) * 4]))
            run++;
        if (run > 0) {
            out += std::string { 1, 1, 1, char(run) };
            // The loop's own i++ adds the last step.
            i += run - 1;
            afterRun = true;
            continue;
        }
        if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1)
            return "";  // would read as a run
        if (left == size_t(image.width) && pixel[0] == 2 && pixel[1] == 2 && pixel[2] < 128)
            return "";  // would start a new-style scanline
        out.append(reinterpret_cast<const char*>(pixel), 4);
        last = pixel;
        afterRun = false;
    }
    return out;
}

}

namespace band_testing {

// A folder that cannot be opened gives an empty list. The sorting is needed because the iterator
// promises no order.
std::vector<std::string> EntryNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

namespace band_testing {

namespace {

// A PNG file's rows as stored: filter byte and filtered bytes.
struct PngRows {
    std::vector<PngChunk> chunks;
    uint32_t height = 0;
    size_t rowBytes = 0;  // with the filter byte
    // How far back the filters look for the byte to the left; at least 1, also for pixels smaller
    // than a byte.
    size_t pixelBytes = 0;
    std::string rows;
    bool ok = false;
};

// On failure ok stays false, and the other fields must not be relied on.
PngRows InflatedPng(const std::string& file)
{
    PngRows png;
    png.chunks = PngChunks(file);
    if (png.chunks.empty() || png.chunks.front().type != "IHDR")
        return png;
    const std::string& header = png.chunks.front().bytes;
    // Offsets count from the chunk's length field, so IHDR's data starts at 8: width at 8, height
    // at 12, bit depth at 16, colour type at 17.
    uint32_t width = BigEndian32(header, 8);
    png.height = BigEndian32(header, 12);
    int depth = uint8_t(header[16]);
    // Samples per pixel by colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGB with
    // alpha 4. Types 1 and 5 do not exist and get 0.
    const int channelsOf[7] = { 1, 0, 3, 1, 2, 0, 4 };
    int channels = uint8_t(header[17]) < 7 ? channelsOf[uint8_t(header[17])] : 0;
    std::string compressed;
    // The IDAT chunks together hold a single zlib stream that may be cut anywhere, so their data
    // is joined before it is inflated. Length and type (8 bytes) and the checksum (4) are left
    // out.
    for (const PngChunk& chunk : png.chunks) {
        if (chunk.type == "IDAT")
            compressed += chunk.bytes.substr(8, chunk.bytes.size() - 12);
    }
    // Bits are rounded up to whole bytes: 96 pixels of 8-bit RGB take 288 bytes, 289 with the
    // filter byte.
    png.rowBytes = 1 + (size_t(width) * channels * depth + 7) / 8;
    png.pixelBytes = std::max(1, channels * depth / 8);
    png.rows.assign(png.rowBytes * png.height, '\0');
    // Goes in as the room available and comes back as the bytes written. A stream that ends
    // properly but holds too few rows still gives Z_OK, hence the comparison of sizes afterwards.
    uLongf size = png.rows.size();
    png.ok = uncompress(reinterpret_cast<Bytef*>(png.rows.data()), &size,
                 reinterpret_cast<const Bytef*>(compressed.data()), compressed.size())
            == Z_OK
        && size == png.rows.size();
    return png;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c; ties go to a,
// then b, an order that PNG fixes. For 10, 20 and 15 the estimate is 15, so c is taken.
int Paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// What filter type predicts for byte i of a row, from the plain row and
// the plain row above it.
int Predicted(int filter, const std::string& row, const std::string& above, size_t i, size_t bpp)
{
    // Left of the first pixel there is nothing, which counts as 0.
    int left = i >= bpp ? uint8_t(row[i - bpp]) : 0;
    int up = uint8_t(above[i]);
    int upLeft = i >= bpp ? uint8_t(above[i - bpp]) : 0;
    switch (filter) {
    case 1: return left;
    case 2: return up;
    // Summed as int, so the carry is kept: 200 and 100 average to 150.
    case 3: return (left + up) / 2;
    case 4: return Paeth(left, up, upLeft);
    }
    return 0;
}

// The length counts the data alone, while the checksum covers type and data, which is why it
// starts after the 4 length bytes.
std::string Chunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char(data.size() >> shift);
    chunk += type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), uInt(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char(crc >> shift);
    return chunk;
}

}

std::set<int> PngFilterTypes(const std::string& file, RowBand band)
{
    PngRows png = InflatedPng(file);
    std::set<int> types;
    // Bands count rows from 1 and include the last one: rows 33 to 64 are y = 32 to 63. A file
    // that cannot be read gives an empty set.
    for (uint32_t y = band.first - 1; png.ok && y < uint32_t(band.last) && y < png.height; y++)
        types.insert(uint8_t(png.rows[y * png.rowBytes]));
    return types;
}

int RewriteTargaAcrossRows(const std::string& from, const std::string& to)
{
    std::string bytes = testing_support::ReadFile(from);
    // Needs room for the 18-byte header and the 26-byte footer, and image type 10, run-length true
    // colour.
    if (bytes.size() < 18 + 26 || bytes[2] != 10)
        return -1;
    size_t width = uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8;
    size_t height = uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8;
    size_t bpp = uint8_t(bytes[16]) / 8;
    // The optional image id, whose length is the first byte, lies between header and pixels.
    size_t start = 18 + uint8_t(bytes[0]);
    size_t at = start;
    std::string pixels;
    while (pixels.size() < width * height * bpp && at < bytes.size()) {
        uint8_t packet = uint8_t(bytes[at++]);
        // The low seven bits hold the count less one: 0x83 is one pixel repeated 4 times, 0x03 is
        // 4 separate pixels.
        size_t count = (packet & 0x7f) + 1;
        if (packet & 0x80) {
            for (size_t i = 0; i < count; i++)
                pixels += bytes.substr(at, bpp);
            at += bpp;
        } else {
            pixels += bytes.substr(at, count * bpp);
            at += count * bpp;
        }
    }
    if (pixels.size() != width * height * bpp)
        return -1;
    std::string trailer = bytes.substr(at);

    std::string out = bytes.substr(0, start);
    size_t total = width * height;
    int crossing = 0;
    auto pixel = [&](size_t i) { return pixels.substr(i * bpp, bpp); };
    // Walks the image as one long line of pixels without looking at row ends, which is what makes
    // packets cross them.
    for (size_t i = 0; i < total;) {
        size_t run = 1;
        while (i + run < total && run < 128 && pixel(i + run) == pixel(i))
            run++;
        size_t count = run;
        if (run >= 2) {
            out += char(0x80 | (run - 1));
            out += pixel(i);
        } else {
            count = 1;
            // Separate pixels are gathered until two equal ones follow: A B C C becomes a packet
            // of A B and then a run of C.
            while (i + count < total && count < 128 && pixel(i + count) != pixel(i + count - 1)
                && !(i + count + 1 < total && pixel(i + count) == pixel(i + count + 1)))
                count++;
            out += char(count - 1);
            out += pixels.substr(i * bpp, count * bpp);
        }
        // Compares the rows of the packet's first and last pixel: at width 96, ten pixels from 90
        // on end at 99, in the next row.
        if (i / width != (i + count - 1) / width)
            crossing++;
        i += count;
    }
    // The extension area follows the image data, and the footer says where.
    size_t extension = out.size();
    // The footer is the file's last 26 bytes and begins with the extension area's offset, lowest
    // byte first.
    for (int i = 0; i < 4; i++)
        trailer[trailer.size() - 26 + i] = char(extension >> (8 * i));
    testing_support::WriteFile(to, out + trailer);
    return crossing;
}

namespace {

// The plain rows, one after the other, without filter bytes; empty when
// a filter type is unknown.
std::string Unfiltered(const PngRows& png)
{
    size_t count = png.rowBytes - 1;
    std::string above(count, '\0');
    std::string plain;
    for (uint32_t y = 0; y < png.height; y++) {
        int type = uint8_t(png.rows[y * png.rowBytes]);
        if (type > 4)
            return "";
        std::string row = png.rows.substr(y * png.rowBytes + 1, count);
        // Undone from left to right and in place, so the bytes to the left are already plain when
        // Predicted reads them. The sum wraps at 256: 250 and a prediction of 10 give 4.
        for (size_t i = 0; i < count; i++)
            row[i] = char(uint8_t(row[i]) + Predicted(type, row, above, i, png.pixelBytes));
        plain += row;
        above = row;
    }
    return plain;
}

}

std::string PngPixels(const std::string& file)
{
    PngRows png = InflatedPng(file);
    return png.ok ? Unfiltered(png) : "";
}

// The filter has to be 0 to 4, the types Predicted knows. An image without pixel bytes and a
// failed compression also give false, and then nothing is written.
bool RewritePng(const std::string& from, const std::string& to, int filter)
{
    PngRows png = InflatedPng(from);
    std::string plain = png.ok ? Unfiltered(png) : "";
    if (plain.empty())
        return false;
    size_t count = png.rowBytes - 1;
    std::string above(count, '\0');
    std::string filtered;
    for (uint32_t y = 0; y < png.height; y++) {
        std::string row = plain.substr(y * count, count);
        filtered += char(filter);
        // Predicts from the plain bytes, not the filtered ones, because those are what a decoder
        // will have at this point.
        for (size_t i = 0; i < count; i++)
            filtered += char(uint8_t(row[i]) - Predicted(filter, row, above, i, png.pixelBytes));
        above = row;
    }
    // compressBound gives the largest size the result can have; the text is cut to the real size
    // afterwards.
    std::string compressed(compressBound(filtered.size()), '\0');
    uLongf size = compressed.size();
    if (compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
            filtered.size())
        != Z_OK)
        return false;
    compressed.resize(size);
    std::string out = "\x89PNG\r\n\x1a\n";
    bool written = false;
    // The new data goes in as one chunk where the first IDAT stood, and further IDAT chunks are
    // dropped. All others are copied with their checksums, in their order.
    for (const PngChunk& chunk : png.chunks) {
        if (chunk.type != "IDAT") {
            out += chunk.bytes;
        } else if (!written) {
            out += Chunk("IDAT", compressed);
            written = true;
        }
    }
    testing_support::WriteFile(to, out);
    return true;
}

// Starts all the conversions before it waits for the first, so no list of arguments may depend on
// a file another one writes.
std::string ConvertAll(const std::vector<std::vector<std::string>>& runs)
{
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (const std::vector<std::string>& arguments : runs) {
        std::vector<std::string> argv = { "/usr/bin/convert" };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        children.push_back(std::make_unique<ChildProcess>(argv));
    }
    std::string complaints;
    for (auto& convert : children) {
        int status = convert->Wait(std::chrono::seconds(60));
        convert->WaitForStreamsToClose();
        if (status != 0)
            complaints += "convert failed (" + std::to_string(status) + "): " + convert->Errors();
    }
    return complaints;
}

// Takes two runs, because the raw bytes convert writes do not tell the image's size; identify
// supplies it, and the byte count must then match it exactly. The "[0]" picks the first image of a
// file with several.
MagickImage MagickRgba(const std::string& file)
{
    MagickImage image;
    ChildProcess identify({ "/usr/bin/identify", "-format", "%w %h", file + "[0]" });
    identify.Wait(std::chrono::seconds(30));
    identify.WaitForStreamsToClose();
    if (std::sscanf(identify.Output().c_str(), "%d %d", &image.width, &image.height) != 2) {
        image.error = identify.Errors();
        return image;
    }
    ChildProcess convert({ "/usr/bin/convert", file + "[0]", "-depth", "8", "rgba:-" });
    int status = convert.Wait(std::chrono::seconds(30));
    convert.WaitForStreamsToClose();
    std::string bytes = convert.Output();
    if (status != 0 || bytes.size() != size_t(image.width) * size_t(image.height) * 4) {
        image.error = "convert: " + convert.Errors();
        return image;
    }
    image.rgba.assign(bytes.begin(), bytes.end());
    image.ok = true;
    return image;
}

int PngColourType(const std::string& file)
{
    std::vector<PngChunk> chunks = PngChunks(file);
    // A whole IHDR chunk has 25 bytes: 8 for length and type, 13 of data and 4 of checksum.
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().bytes.size() < 25)
        return -1;
    return uint8_t(chunks.front().bytes[17]);
}

}

namespace band_testing {

std::vector<uint16_t> ExrPixels(const std::string& file, std::string* error)
{
    try {
        Imf::RgbaInputFile input(file.c_str());
        Imath::Box2i window = input.dataWindow();
        int width = window.max.x - window.min.x + 1;
        int height = window.max.y - window.min.y + 1;
        Imf::Array2D<Imf::Rgba> pixels(height, width);
        // OpenEXR finds a pixel at base + x + y * width in the file's own coordinates, so the base
        // is moved back until the window's first pixel falls on pixels[0][0]. With a window from
        // (2, 3) and width 10 it moves back by 32.
        input.setFrameBuffer(&pixels[0][0] - window.min.x - window.min.y * width, 1, width);
        input.readPixels(window.min.y, window.max.y);
        std::vector<uint16_t> bits;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                const Imf::Rgba& pixel = pixels[y][x];
                // The bits rather than the values, so that comparing is exact: as numbers, a NaN
                // would differ from itself and -0 would equal 0.
                bits.insert(bits.end(), { pixel.r.bits(), pixel.g.bits(), pixel.b.bits(), pixel.a.bits() });
            }
        }
        return bits;
    } catch (const std::exception& failure) {
        if (error)
            *error = failure.what();
        return {};
    }
}

std::vector<std::string> ExrHeader(const std::string& file)
{
    // The magic number and version, then attributes (name, type, size,
    // value) up to an empty name.
    std::string bytes = testing_support::ReadFile(file);
    if (bytes.size() < 8)
        return {};
    std::vector<std::string> header = { bytes.substr(4, 4) };
    size_t at = 8;
    while (at < bytes.size() && bytes[at] != '\0') {
        size_t name = bytes.find('\0', at);
        // Here name and type are the positions of the zero bytes that end the two texts; a missing
        // one carries npos on to the check below.
        size_t type = name == std::string::npos ? name : bytes.find('\0', name + 1);
        if (type == std::string::npos || type + 5 > bytes.size())
            return {};
        uint32_t size = uint32_t(uint8_t(bytes[type + 1])) | uint32_t(uint8_t(bytes[type + 2])) << 8
            | uint32_t(uint8_t(bytes[type + 3])) << 16 | uint32_t(uint8_t(bytes[type + 4])) << 24;
        // Four size bytes follow the type's zero byte, so the value starts at type + 5. A
        // "compression" attribute of type "compression" at 8 has its zero bytes at 19 and 31 and
        // its one-byte value at 36, and the next attribute starts at 37.
        header.push_back(bytes.substr(at, type + 5 + size - at));
        at = type + 5 + size;
    }
    // Reaching the end of the file without the empty name means that the header was cut off.
    return at < bytes.size() ? header : std::vector<std::string> {};
}

}
