/*
 * Decodes a PNG image row by row and gathers what is needed to write it again. libpng pulls its
 * bytes from m_source through ReadFromSource and Feed; when it gives up, OnError notes the message
 * and jumps back into Guarded, and Failed turns what was noted into a status. Open must succeed
 * before ReadRow, and fixes the row length both forms rely on. ReadRest lets go of libpng and
 * walks the chunks itself, so no row can be read after it, and only then does m_described hold the
 * chunks that follow the image data.
 */
#include "image/PngRowReader.h"

#include "image/ByteOrder.h"
#include "image/PngRowWriter.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

// Rows of more than this are refused, not allocated: POV-Ray's widest
// (a PNG of a million pixels, 16-bit RGBA) take 8 MB.
constexpr size_t RowLimit = 64 * 1024 * 1024;
// More than any chunk of a real image holds; it keeps a damaged length
// from asking for gigabytes before the file is seen to be shorter.
constexpr png_alloc_size_t ChunkLimit = 64 * 1024 * 1024;

const char* ColourName(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return "grey";
    case PNG_COLOR_TYPE_RGB: return "RGB";
    case PNG_COLOR_TYPE_PALETTE: return "palette";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "grey and alpha";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
    }
    return "unknown";
}

// libpng's read callback has no return value, so a short read can only be told by png_error, which
// does not come back. The message does not matter: Feed has kept the status, and Failed looks at
// that first.
void ReadFromSource(png_structp png, png_bytep data, size_t length)
{
    auto* reader = static_cast<PngRowReader*>(png_get_io_ptr(png));
    if (reader->Feed(data, length) != B_OK)
        png_error(png, "");
}

// libpng requires that its error handler never returns. The message is copied into the reader
// before the jump, as it may not outlive the call that raised it.
void OnError(png_structp png, png_const_charp message)
{
    static_cast<PngRowReader*>(png_get_error_ptr(png))->NoteError(message);
    png_longjmp(png, 1);
}

// Warnings are of what libpng mends or leaves out; nobody would read them.
void OnWarning(png_structp, png_const_charp)
{
}

}

PngRowReader::PngRowReader() = default;

PngRowReader::~PngRowReader()
{
    Close();
}

void PngRowReader::Close()
{
    // Both pointers are cleared so that a second Close, from ReadRest, Open or the destructor,
    // does nothing.
    if (m_png)
        png_destroy_read_struct(&m_png, &m_info, nullptr);
    m_png = nullptr;
    m_info = nullptr;
}

template <typename Step> bool PngRowReader::Guarded(Step step)
{
    // setjmp gives 0 when it is set and 1 when OnError jumps back, so this branch is taken only
    // after a failure. The jump is good only while this frame lives: a later libpng call that may
    // fail needs a Guarded of its own.
    if (setjmp(png_jmpbuf(m_png)) != 0)
        return false;
    step();
    return true;
}

status_t PngRowReader::Feed(uint8* into, size_t size)
{
    m_sourceStatus = m_source.Read(into, size);
    return m_sourceStatus;
}

void PngRowReader::NoteError(const char* message)
{
    m_libpngError = message ? message : "";
}

status_t PngRowReader::Failed()
{
    // A failed read also ends as a libpng error, so the source's status is asked first; otherwise
    // a disk error would be reported as a damaged image.
    if (m_sourceStatus != B_OK)
        return m_sourceStatus;  // the source says why
    const std::string& error = m_libpngError;
    // libpng puts the chunk's name before its message: "IDAT: CRC error" becomes "is damaged: the
    // checksum of its IDAT chunk is wrong".
    size_t crc = error.find(": CRC error");
    if (crc != std::string::npos)
        return Fail("is damaged: the checksum of its " + error.substr(0, crc) + " chunk is wrong");
    return Fail("is damaged: " + (error.empty() ? std::string("libpng cannot read it") : error));
}

status_t PngRowReader::Open(const std::string& path, RowForm form)
{
    Reset(form);
    Close();
    // What an earlier file left is cleared: a stale m_sourceStatus would make Failed blame the
    // source for libpng's error.
    m_described = {};
    m_libpngError.clear();
    m_sourceStatus = B_OK;
    m_rowsRead = 0;
    m_path = path;
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    uint8 signature[8];
    if (m_source.Read(signature, sizeof signature) != B_OK || png_sig_cmp(signature, 0, sizeof signature) != 0)
        return Fail("is not a PNG image");

    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (m_png)
        m_info = png_create_info_struct(m_png);
    if (!m_png || !m_info)
        return Fail("cannot be read: libpng cannot be set up", B_NO_MEMORY);
    bool stored = form == RowForm::Stored;
    bool read = Guarded([this, stored] {
        png_set_read_fn(m_png, this, ReadFromSource);
        // The signature has been taken from the source above, so libpng must be told not to expect
        // those 8 bytes again.
        png_set_sig_bytes(m_png, 8);
        png_set_chunk_malloc_max(m_png, ChunkLimit);
        if (stored) {
            // Every chunk but the few libpng needs comes to the writer as
            // it was, and none that is damaged is let pass.
            png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, -1);
            png_set_crc_action(m_png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
            png_set_benign_errors(m_png, 0);
        } else {
            // The pixels are shown as stored: no chunk but those of the
            // pixels is wanted, nor read into memory.
            png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        }
        png_read_info(m_png, m_info);
    });
    if (!read)
        return Failed();

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(m_png, m_info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE)
        return Fail("is interlaced, and the rows of an interlaced PNG image cannot be joined", B_NOT_SUPPORTED);
    // Checked before the casts to int32 below, which could not hold more.
    if (width > 0x7fffffffu || height > 0x7fffffffu)
        return Fail("is damaged: its IHDR chunk gives no valid size");
    // The shown row, four bytes a pixel, is bounded too, whichever form is asked for. A 1-bit grey
    // image 20,000,000 pixels wide has stored rows of only 2,500,000 bytes, but shown ones of
    // 80,000,000, over the limit of 67,108,864.
    if (png_get_rowbytes(m_png, m_info) > RowLimit || uint64(width) * 4 > RowLimit)
        return Fail("is too wide to be read", B_NOT_SUPPORTED);
    m_width = static_cast<int32>(width);
    m_height = static_cast<int32>(height);
    // For example "640 x 480, 8-bit RGB PNG".
    m_layout = std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(depth) + "-bit "
        + ColourName(colourType) + " PNG";
    m_described.width = width;
    m_described.height = height;
    m_described.depth = depth;
    m_described.colourType = colourType;

    if (stored) {
        // The palette and transparency belong to libpng's info struct, which Close destroys, so
        // they are copied.
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(m_png, m_info, &palette, &entries) != 0) {
            for (int i = 0; i < entries; i++)
                m_described.palette.insert(m_described.palette.end(), { palette[i].red, palette[i].green,
                    palette[i].blue });
        }
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p colour = nullptr;
        if (png_get_tRNS(m_png, m_info, &alpha, &count, &colour) != 0) {
            m_described.hasTransparency = true;
            // A palette image has an alpha for each of its first count entries, the rest being
            // opaque; grey and RGB images have one transparent colour instead, taken below.
            if (alpha && colourType == PNG_COLOR_TYPE_PALETTE)
                m_described.transparentAlpha.assign(alpha, alpha + count);
            if (colour) {
                m_described.transparentGrey = colour->gray;
                m_described.transparentRed = colour->red;
                m_described.transparentGreen = colour->green;
                m_described.transparentBlue = colour->blue;
            }
        }
        KeepChunks(m_info, m_described.chunks);
    } else {
        // Alpha is added as opaque only where the file has neither an alpha channel nor
        // transparency that png_set_expand turned into one. png_read_update_info must come last,
        // as it applies the requests to the row size read below: a 1-bit grey row of 100 pixels
        // grows from 13 bytes to 400.
        read = Guarded([this] {
            png_set_expand(m_png);
            png_set_scale_16(m_png);
            png_set_gray_to_rgb(m_png);
            png_set_add_alpha(m_png, 0xff, PNG_FILLER_AFTER);
            png_read_update_info(m_png, m_info);
        });
        if (!read)
            return Failed();
    }
    m_rowBytes = png_get_rowbytes(m_png, m_info);
    // Callers count on four bytes for each shown pixel, so any other length is refused here rather
    // than misread later.
    if (!stored && m_rowBytes != size_t(width) * 4)
        return Fail("is damaged: libpng cannot make its pixels red, green, blue and alpha");
    return B_OK;
}

void PngRowReader::KeepChunks(png_info_def* info, std::vector<Chunk>& into)
{
    png_unknown_chunkp chunks = nullptr;
    int count = png_get_unknown_chunks(m_png, info, &chunks);
    for (int i = 0; i < count; i++) {
        Chunk chunk;
        // Four bytes are copied into five, which leaves the closing zero that lets the name be
        // used as a C string.
        std::memcpy(chunk.name, chunks[i].name, 4);
        chunk.data.assign(chunks[i].data, chunks[i].data + chunks[i].size);
        chunk.location = chunks[i].location;
        into.push_back(std::move(chunk));
    }
}

status_t PngRowReader::ReadRow(std::vector<uint8>& row)
{
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    // Sized before libpng runs: png_read_row writes a full row through the bare pointer and knows
    // nothing of the vector's length.
    row.resize(m_rowBytes);
    uint8* into = row.data();
    if (!Guarded([this, into] { png_read_row(m_png, into, nullptr); }))
        return Failed();
    m_rowsRead++;
    return B_OK;
}

status_t PngRowReader::ReadRest()
{
    // The rows that are left are not decoded, nor even inflated, as libpng
    // would (most of a band's file is rows outside the band): the file is
    // read again from its start, every chunk for its checksum only, a pass
    // over its compressed bytes, and the chunks after the image data are
    // kept for the writer.
    Close();
    // With libpng's structs gone, this makes a later ReadRow fail at its first check instead of
    // using a null m_png.
    m_rowsRead = m_height;
    if (status_t opened = m_source.Open(m_path); opened != B_OK)
        return opened;
    // Open has already checked the signature.
    if (status_t skipped = m_source.Skip(8); skipped != B_OK)
        return skipped;
    std::vector<uint8> part(64 * 1024);
    bool seenImageData = false;
    bool afterImageData = false;
    for (;;) {
        uint8 head[8];
        if (status_t read = m_source.Read(head, sizeof head); read != B_OK)
            return read;
        uint32 length = BigEndian32(head);
        Chunk chunk;
        std::memcpy(chunk.name, head + 4, 4);
        if (length > 0x7fffffffu)
            return Fail("is damaged: a chunk's head is not valid");
        bool imageData = std::memcmp(chunk.name, "IDAT", 4) == 0;
        bool end = std::memcmp(chunk.name, "IEND", 4) == 0;
        if (imageData && afterImageData)
            return Fail("is damaged: its IDAT chunks do not follow one another");
        // Set by the first other chunk after an IDAT, so it must be worked out before
        // seenImageData takes in this one. For IDAT, IDAT, tEXt it turns true at tEXt, which is
        // kept; another IDAT after that is refused above.
        afterImageData |= seenImageData && !imageData;
        seenImageData |= imageData;
        bool kept = afterImageData && !end;
        if (kept && length > ChunkLimit)
            return Fail(std::string("is damaged: its ") + chunk.name + " chunk is too long");
        // A PNG checksum covers the chunk's name and data but not its length, hence the start at
        // head + 4.
        uLong crc = crc32(0, head + 4, 4);
        // A chunk of 150,000 bytes is read as 65,536, 65,536 and 18,928, so a long IDAT takes no
        // more memory than a short one. An empty chunk skips the loop but still has its checksum
        // compared.
        for (uint32 left = length; left > 0;) {
            uint32 size = std::min<uint32>(left, static_cast<uint32>(part.size()));
            if (status_t read = m_source.Read(part.data(), size); read != B_OK)
                return read;
            crc = crc32(crc, part.data(), size);
            if (kept)
                chunk.data.insert(chunk.data.end(), part.begin(), part.begin() + size);
            left -= size;
        }
        uint8 stored[4];
        if (status_t read = m_source.Read(stored, sizeof stored); read != B_OK)
            return read;
        if (BigEndian32(stored) != static_cast<uint32>(crc))
            return Fail(std::string("is damaged: the checksum of its ") + chunk.name + " chunk is wrong");
        // Returned only once IEND's own checksum has been found right; bytes after it are not
        // read.
        if (end)
            return B_OK;
        if (kept) {
            // The place libpng would have noted, had it read this chunk itself.
            chunk.location = PNG_AFTER_IDAT;
            m_described.chunksAfter.push_back(std::move(chunk));
        }
    }
}

std::string PngRowReader::Text(const std::string& keyword) const
{
    for (const std::vector<Chunk>* chunks : { &m_described.chunks, &m_described.chunksAfter }) {
        for (const Chunk& chunk : *chunks) {
            // The size test comes first, so that the byte after the keyword exists when it is
            // compared with zero. For the keyword "Title", data of "Title", a zero and "Sky" is 9
            // bytes, and the text starts at byte 6. The first match wins, chunks before the image
            // data being searched first.
            if (std::memcmp(chunk.name, "tEXt", 4) != 0 || chunk.data.size() <= keyword.size()
                || std::memcmp(chunk.data.data(), keyword.data(), keyword.size()) != 0
                || chunk.data[keyword.size()] != 0)
                continue;
            return std::string(chunk.data.begin() + static_cast<std::ptrdiff_t>(keyword.size()) + 1, chunk.data.end());
        }
    }
    return {};
}

std::unique_ptr<RowWriter> PngRowReader::MakeWriter() const
{
    return std::make_unique<PngRowWriter>();
}
