/*
 * Reads a single-part scan-line OpenEXR image through the library's C interface, which calls back
 * into the reader for bytes and error messages. Open checks the header and fixes the size and
 * block height; ReadRow then either hands out one block as stored, for ExrRowWriter to copy, or
 * decodes a block to planes of floats and turns one row of it into 8-bit pixels. m_rowsRead counts
 * from the top of the image, while the library is asked by the data window's own y, so m_firstRow
 * is added for each lookup.
 */
#include "image/ExrRowReader.h"

#include "image/ExrRowWriter.h"
#include "image/ShownPixels.h"

#include <openexr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The widest and tallest image read: POV-Ray renders up to a million
// pixels a side. A header that says more is refused before the library
// allocates for it.
constexpr int SideLimit = 1 << 20;
// A block's bytes as stored, and the shown form's floats of one block.
constexpr uint64 BlockLimit = 64 * 1024 * 1024;
// Compared with five planes of floats, 20 bytes a pixel: with 32 rows to a block, the widest image
// shown has 209715 pixels a row.
constexpr uint64 ShownBlockLimit = 128 * 1024 * 1024;
constexpr uint8 Magic[4] = { 0x76, 0x2f, 0x31, 0x01 };

int64_t ReadFromFile(exr_const_context_t, void* reader, void* into, uint64_t size, uint64_t offset,
    exr_stream_error_func_ptr_t)
{
    // The library gives the size before the offset, and ReadAt takes the offset first; both are
    // 64-bit integers, so a swap would compile unnoticed.
    return static_cast<ExrRowReader*>(reader)->ReadAt(offset, into, size);
}

int64_t SizeOfFile(exr_const_context_t, void* reader)
{
    return static_cast<ExrRowReader*>(reader)->Size();
}

// The reader whose call into the library this thread is in. The library
// calls its error handler holding the context's lock, so the handler must
// not ask the context for its user data (which takes the lock again, and
// waits for good); it asks this.
thread_local ExrRowReader* t_reader = nullptr;

void OnError(exr_const_context_t, exr_result_t, const char* message)
{
    if (t_reader)
        t_reader->NoteError(message);
}

// Marks the reader's calls into the library for as long as it lives.
class Calling {
public:
    // Keeps the earlier mark, since calls nest: Open marks the thread and then runs Close, which
    // marks it again. Putting back null instead would lose the messages of the rest of Open.
    explicit Calling(ExrRowReader* reader)
        : m_before(t_reader)
    {
        t_reader = reader;
    }
    ~Calling() { t_reader = m_before; }
    Calling(const Calling&) = delete;
    Calling& operator=(const Calling&) = delete;

private:
    ExrRowReader* m_before;
};

// The block has been read already; the pipeline only decompresses it.
exr_result_t AlreadyRead(exr_decode_pipeline_t*)
{
    return EXR_ERR_SUCCESS;
}

const char* CompressionName(exr_compression_t compression)
{
    switch (compression) {
    case EXR_COMPRESSION_NONE: return "uncompressed";
    case EXR_COMPRESSION_RLE: return "RLE";
    case EXR_COMPRESSION_ZIPS: return "ZIPS";
    case EXR_COMPRESSION_ZIP: return "ZIP";
    case EXR_COMPRESSION_PIZ: return "PIZ";
    case EXR_COMPRESSION_PXR24: return "PXR24";
    case EXR_COMPRESSION_B44: return "B44";
    case EXR_COMPRESSION_B44A: return "B44A";
    case EXR_COMPRESSION_DWAA: return "DWAA";
    case EXR_COMPRESSION_DWAB: return "DWAB";
    default: return "unknown";
    }
}

const char* TypeName(exr_pixel_type_t type)
{
    switch (type) {
    case EXR_PIXEL_UINT: return "uint";
    case EXR_PIXEL_HALF: return "half";
    case EXR_PIXEL_FLOAT: return "float";
    default: return "unknown";
    }
}

// Where each channel goes in the shown form: red, green, blue, alpha.
int ShownSlot(const char* name, bool grey)
{
    // Alpha has its slot in either case; Y counts only when grey is set, the colours only when it
    // is not. Names must match whole, so a layer's "diffuse.R" gives -1.
    if (std::strcmp(name, "A") == 0)
        return 3;
    if (grey)
        return std::strcmp(name, "Y") == 0 ? 0 : -1;
    const char* colours[] = { "R", "G", "B" };
    for (int slot = 0; slot < 3; slot++) {
        if (std::strcmp(name, colours[slot]) == 0)
            return slot;
    }
    return -1;
}

}

ExrRowReader::ExrRowReader() = default;

ExrRowReader::~ExrRowReader()
{
    Close();
}

// Also runs on a reader that never opened a file, from Open and the destructor. The context is
// finished before the file its callbacks read from is let go.
void ExrRowReader::Close()
{
    Calling calling(this);
    if (m_exr)
        exr_finish(&m_exr);
    m_exr = nullptr;
    m_file.Unset();
}

// Loops because one read may give less than was asked. The result falls short of size only at the
// end of the file, and is -1 on a read error even if some bytes came before it.
int64 ExrRowReader::ReadAt(uint64 offset, void* into, uint64 size)
{
    auto* bytes = static_cast<uint8*>(into);
    uint64 done = 0;
    while (done < size) {
        ssize_t count = m_file.ReadAt(static_cast<off_t>(offset + done), bytes + done, size - done);
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += static_cast<uint64>(count);
    }
    return static_cast<int64>(done);
}

void ExrRowReader::NoteError(const char* message)
{
    m_exrError = message ? message : "";
}

// Turns a library result into a reason that can follow the file's name. The noted message is used
// once and cleared, so that a later failure without a message of its own does not repeat it.
status_t ExrRowReader::Failed(int result, const std::string& doing)
{
    std::string said = m_exrError.empty() ? exr_get_default_error_message(result) : m_exrError;
    m_exrError.clear();
    if (result == EXR_ERR_READ_IO)
        return Fail("ends too early");
    if (result == EXR_ERR_OUT_OF_MEMORY)
        return Fail("cannot be read: " + said, B_NO_MEMORY);
    return Fail("is damaged: " + doing + ", OpenEXR says \"" + said + "\"");
}

status_t ExrRowReader::Open(const std::string& path, RowForm form)
{
    Calling calling(this);
    Reset(form);
    Close();
    // Comes after Close, since finishing the old context could still note a message.
    m_exrError.clear();
    m_rowsRead = 0;
    m_blockHeight = 0;
    m_grey = false;
    // FindShownChannels sets only the slots it finds a channel for, so an index left from the file
    // before would pick a wrong channel.
    std::fill(std::begin(m_channels), std::end(m_channels), -1);
    if (status_t opened = m_file.SetTo(path.c_str(), B_READ_ONLY); opened != B_OK)
        return Fail(std::string("cannot be opened: ") + status_text(opened), opened);
    off_t size = 0;
    if (status_t sized = m_file.GetSize(&size); sized != B_OK)
        return Fail(std::string("cannot be read: ") + status_text(sized), sized);
    m_size = size;
    uint8 magic[4] = {};
    // Checked before the library starts, so that a file of another kind is not reported as a
    // damaged OpenEXR one. A file of fewer than four bytes gives a short count and ends here too.
    if (ReadAt(0, magic, sizeof magic) != int64(sizeof magic) || std::memcmp(magic, Magic, sizeof magic) != 0)
        return Fail("is not an OpenEXR image");

    bool stored = form == RowForm::Stored;
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = OnError;
    init.user_data = this;
    init.read_fn = ReadFromFile;
    init.size_fn = SizeOfFile;
    init.max_image_width = SideLimit;
    init.max_image_height = SideLimit;
    init.max_tile_width = SideLimit;
    init.max_tile_height = SideLimit;
    // A damaged block is an error, not something to guess around.
    init.flags = EXR_CONTEXT_FLAG_DISABLE_CHUNK_RECONSTRUCTION | (stored ? EXR_CONTEXT_FLAG_STRICT_HEADER : 0);
    if (int started = exr_start_read(&m_exr, path.c_str(), &init); started != EXR_ERR_SUCCESS) {
        // The library frees what it began.
        m_exr = nullptr;
        return Failed(started, "its header cannot be read");
    }

    int parts = 0;
    exr_storage_t storage = EXR_STORAGE_LAST_TYPE;
    if (exr_get_count(m_exr, &parts) != EXR_ERR_SUCCESS || parts != 1)
        return Fail("has " + std::to_string(parts) + " parts, and only single-part OpenEXR images are read",
            B_NOT_SUPPORTED);
    if (exr_get_storage(m_exr, 0, &storage) != EXR_ERR_SUCCESS || storage != EXR_STORAGE_SCANLINE)
        return Fail("is tiled or deep, and only OpenEXR images of scan lines are read", B_NOT_SUPPORTED);
    exr_attr_box2i_t window {};
    exr_compression_t compression = EXR_COMPRESSION_NONE;
    exr_lineorder_t order = EXR_LINEORDER_INCREASING_Y;
    const exr_attr_chlist_t* channels = nullptr;
    int32_t blockRows = 0;
    if (int got = exr_get_data_window(m_exr, 0, &window); got != EXR_ERR_SUCCESS)
        return Failed(got, "its data window cannot be read");
    if (int got = exr_get_compression(m_exr, 0, &compression); got != EXR_ERR_SUCCESS)
        return Failed(got, "its compression cannot be read");
    if (int got = exr_get_lineorder(m_exr, 0, &order); got != EXR_ERR_SUCCESS)
        return Failed(got, "its line order cannot be read");
    if (int got = exr_get_channels(m_exr, 0, &channels); got != EXR_ERR_SUCCESS || !channels)
        return Failed(got, "its channels cannot be read");
    if (int got = exr_get_scanlines_per_chunk(m_exr, 0, &blockRows); got != EXR_ERR_SUCCESS || blockRows < 1)
        return Failed(got, "its blocks of rows cannot be told");
    // Both corners belong to the window, so rows 10 to 109 make 100. The sum needs 64 bits: from
    // -2147483648 to 2147483647 the width is 4294967296.
    int64 width = int64(window.max.x) - window.min.x + 1;
    int64 height = int64(window.max.y) - window.min.y + 1;
    if (width < 1 || height < 1 || width > SideLimit || height > SideLimit)
        return Fail("is damaged: its data window gives no valid size");
    // Stored blocks are read in turn, and ExrRowWriter numbers them upward from the first row. The
    // shown form finds each block by its y, so there the order does not matter.
    if (stored && order != EXR_LINEORDER_INCREASING_Y)
        return Fail("keeps its rows from the bottom up or in any order, and only OpenEXR images whose rows come "
            "from the top are joined", B_NOT_SUPPORTED);

    m_width = static_cast<int32>(width);
    m_height = static_cast<int32>(height);
    m_firstRow = window.min.y;
    m_blockRows = blockRows;
    m_layout = std::to_string(width) + " x " + std::to_string(height) + ", OpenEXR with";
    for (int i = 0; i < channels->num_channels; i++) {
        const exr_attr_chlist_entry_t& channel = channels->entries[i];
        m_layout += std::string(i == 0 ? " " : ", ") + channel.name.str + " (" + TypeName(channel.pixel_type) + ")";
    }
    m_layout += std::string(", ") + CompressionName(compression);
    if (!stored)
        return FindShownChannels();
    return B_OK;
}

// Takes two passes, because the use of Y depends on the whole list: a single R, G or B anywhere
// makes the image a colour one, and Y is passed over. A slot without a channel stays at -1, so
// with only R present green and blue keep the 0 that DecodeBlock fills in.
status_t ExrRowReader::FindShownChannels()
{
    const exr_attr_chlist_t* channels = nullptr;
    exr_get_channels(m_exr, 0, &channels);
    bool colour = false;
    bool luminance = false;
    for (int i = 0; i < channels->num_channels; i++) {
        const char* name = channels->entries[i].name.str;
        colour |= ShownSlot(name, false) >= 0 && ShownSlot(name, false) < 3;
        luminance |= std::strcmp(name, "Y") == 0;
    }
    if (!colour && !luminance)
        return Fail("has no red, green, blue or luminance channel to show", B_NOT_SUPPORTED);
    m_grey = !colour;
    for (int i = 0; i < channels->num_channels; i++) {
        const exr_attr_chlist_entry_t& channel = channels->entries[i];
        int slot = ShownSlot(channel.name.str, m_grey);
        if (slot < 0)
            continue;
        // The planes hold one float for every pixel, which a channel sampled at every second
        // column or row would not fill.
        if (channel.x_sampling != 1 || channel.y_sampling != 1)
            return Fail("keeps its colours at less than one sample a pixel, which is not shown", B_NOT_SUPPORTED);
        m_channels[slot] = i;
    }
    if (uint64(m_width) * m_blockRows * 5 * sizeof(float) > ShownBlockLimit)
        return Fail("is too wide to be shown", B_NOT_SUPPORTED);
    return B_OK;
}

status_t ExrRowReader::ReadRow(std::vector<uint8>& row)
{
    Calling calling(this);
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    int32 y = m_firstRow + m_rowsRead;
    if (m_form == RowForm::Shown) {
        // The block decoded last serves all its rows, so with 16 rows to a block one call in 16
        // decodes. A height of 0 means that no block is held, either before the first read or
        // after a failed decode.
        if (m_blockHeight == 0 || y < m_blockFirst || y >= m_blockFirst + m_blockHeight) {
            if (status_t decoded = DecodeBlock(y); decoded != B_OK)
                return decoded;
        }
        Show(y, row);
        m_rowsRead++;
        return B_OK;
    }

    exr_chunk_info_t block {};
    if (int got = exr_read_scanline_chunk_info(m_exr, 0, y, &block); got != EXR_ERR_SUCCESS)
        return Failed(got, "the block of row " + std::to_string(m_rowsRead + 1) + " cannot be found");
    // The size is the file's own claim, so it is bounded before row grows to it.
    if (block.packed_size > BlockLimit || block.height < 1)
        return Fail("is damaged: the block of row " + std::to_string(m_rowsRead + 1) + " is too large");
    row.resize(block.packed_size);
    if (int got = exr_read_chunk(m_exr, 0, &block, row.data()); got != EXR_ERR_SUCCESS)
        return Failed(got, "the block of row " + std::to_string(m_rowsRead + 1) + " cannot be read");
    if (block.packed_size != block.unpacked_size) {
        // Decompressed, but not unpacked: the block is copied as it is,
        // and must hold what it says.
        exr_decode_pipeline_t decoder {};
        int checked = exr_decoding_initialize(m_exr, 0, &block, &decoder);
        if (checked == EXR_ERR_SUCCESS) {
            decoder.packed_buffer = row.data();
            decoder.packed_alloc_size = row.size();
            decoder.read_fn = AlreadyRead;
            checked = exr_decoding_run(m_exr, 0, &decoder);
            // The buffer was only lent. Left in place, it would be freed by the destroy below,
            // though the memory belongs to row.
            decoder.packed_buffer = nullptr;
            decoder.packed_alloc_size = 0;
        }
        exr_decoding_destroy(m_exr, &decoder);
        if (checked != EXR_ERR_SUCCESS)
            return Failed(checked, "the block of row " + std::to_string(m_rowsRead + 1) + " cannot be decompressed");
    }
    // The last block may be short: with 100 rows in blocks of 16, the seventh begins at row 96 and
    // adds 4. The clamp keeps the count from passing m_height.
    m_rowsRead += std::min(block.height, m_height - m_rowsRead);
    return B_OK;
}

// Fills m_block with the block that holds y and records which rows it covers. y is the file's own
// coordinate; the messages turn it back into a row counted from 1.
status_t ExrRowReader::DecodeBlock(int32 y)
{
    exr_chunk_info_t block {};
    if (int got = exr_read_scanline_chunk_info(m_exr, 0, y, &block); got != EXR_ERR_SUCCESS)
        return Failed(got, "the block of row " + std::to_string(y - m_firstRow + 1) + " cannot be found");
    // Show steps through the planes by m_width, and the memory limit was worked out for
    // m_blockRows rows, so both must hold for the block.
    if (block.height < 1 || block.width != m_width || block.height > m_blockRows)
        return Fail("is damaged: the block of row " + std::to_string(y - m_firstRow + 1) + " has no valid size");
    m_blockFirst = block.start_y;
    // Stays 0 until the decode has succeeded, so that ReadRow never takes a half-filled m_block
    // for a finished one.
    m_blockHeight = 0;
    // Each channel a plane of its own: the library's routines for samples
    // laid side by side take them in the file's order of channels, which
    // is by name (A, B, G, R), not red first. The channels not shown all
    // go to a fifth plane, thrown away: some of the library's routines
    // take every channel to have somewhere to go.
    size_t pixels = size_t(block.width) * size_t(block.height);
    m_block.assign(pixels * 5, 0.0f);
    // The fourth plane is alpha, which starts at 1 so that an image without that channel comes out
    // opaque.
    std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(pixels * 3),
        m_block.begin() + static_cast<std::ptrdiff_t>(pixels * 4), 1.0f);

    exr_decode_pipeline_t decoder {};
    int decoded = exr_decoding_initialize(m_exr, 0, &block, &decoder);
    if (decoded == EXR_ERR_SUCCESS) {
        for (int16_t i = 0; i < decoder.channel_count; i++) {
            exr_coding_channel_info_t& channel = decoder.channels[i];
            int slot = -1;
            // Looks m_channels up backwards, from channel to slot. An empty slot holds -1 and
            // matches no index.
            for (int s = 0; s < 4; s++) {
                if (m_channels[s] == i)
                    slot = s;
            }
            if (slot < 0)
                slot = 4;
            channel.decode_to_ptr = reinterpret_cast<uint8_t*>(m_block.data() + size_t(slot) * pixels);
            channel.user_pixel_stride = sizeof(float);
            channel.user_line_stride = static_cast<int32_t>(block.width * sizeof(float));
            channel.user_bytes_per_element = sizeof(float);
            channel.user_data_type = EXR_PIXEL_FLOAT;
        }
        // The library picks its routines by the types and strides set in the loop, so this has to
        // follow it.
        decoded = exr_decoding_choose_default_routines(m_exr, 0, &decoder);
    }
    if (decoded == EXR_ERR_SUCCESS)
        decoded = exr_decoding_run(m_exr, 0, &decoder);
    exr_decoding_destroy(m_exr, &decoder);
    if (decoded != EXR_ERR_SUCCESS)
        return Failed(decoded, "the block of row " + std::to_string(y - m_firstRow + 1) + " cannot be decoded");
    m_blockHeight = block.height;
    return B_OK;
}

void ExrRowReader::Show(int32 y, std::vector<uint8>& row) const
{
    row.resize(size_t(m_width) * 4);
    size_t plane = size_t(m_width) * size_t(m_blockHeight);
    const float* in = m_block.data() + size_t(y - m_blockFirst) * size_t(m_width);
    for (size_t x = 0; x < size_t(m_width); x++, in++) {
        // NaN is caught first, because clamp would pass it on to lround. An alpha of 0 divides by
        // 1, which leaves the colour as it is. With red 0.25 and alpha 0.5, red is shown as 0.5
        // and the alpha byte is 128.
        float alpha = std::clamp(std::isnan(in[3 * plane]) ? 0.0f : in[3 * plane], 0.0f, 1.0f);
        // Colours are kept multiplied by alpha; shown, they stand alone.
        float divide = alpha > 0.0f ? alpha : 1.0f;
        uint8* out = &row[x * 4];
        out[0] = ShownLinear(in[0] / divide);
        out[1] = m_grey ? out[0] : ShownLinear(in[plane] / divide);
        out[2] = m_grey ? out[0] : ShownLinear(in[2 * plane] / divide);
        out[3] = static_cast<uint8>(std::lround(alpha * 255.0f));
    }
}

// Stored reads leave m_rowsRead at the start of a block, so steps of m_blockRows meet each block
// left: with 100 rows in blocks of 16 and 48 read, rows 48, 64, 80 and 96 are looked up.
status_t ExrRowReader::ReadRest()
{
    Calling calling(this);
    // Every block left is looked up, not read: the table of blocks must
    // point into the file.
    for (int32 at = m_rowsRead; at < m_height; at += m_blockRows) {
        exr_chunk_info_t block {};
        if (int got = exr_read_scanline_chunk_info(m_exr, 0, m_firstRow + at, &block); got != EXR_ERR_SUCCESS)
            return Failed(got, "the block of row " + std::to_string(at + 1) + " cannot be found");
    }
    m_rowsRead = m_height;
    return B_OK;
}

// The writer's Begin takes only an ExrRowReader as its first band, since it copies the header from
// the library's context.
std::unique_ptr<RowWriter> ExrRowReader::MakeWriter() const
{
    return std::make_unique<ExrRowWriter>();
}
