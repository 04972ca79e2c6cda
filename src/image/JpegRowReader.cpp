/*
 * Decodes a JPEG file row by row, with libjpeg drawing its bytes from the reader's own source.
 * Open checks the signature, fills a Decoder with the callbacks and starts decompression; ReadRow
 * then takes one scanline a call, and ReadRest decodes the rows left over and finishes. libjpeg's
 * error callback must not return, so the decoding steps run inside Guarded and OnError jumps back
 * there. The Decoder carries the message and the source's status over that jump to Failed.
 */
#include "image/JpegRowReader.h"

#include "image/JpegRowWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr size_t SourceBuffer = 64 * 1024;
// What libjpeg may take for one image: a progressive JPEG keeps all of its
// coefficients, which for POV-Ray's largest images would be too much.
constexpr long MemoryLimit = 256L * 1024 * 1024;

}

// Must stay at one address while in use: jpeg points to errors, to source and, through
// client_data, to the whole struct.
struct JpegRowReader::Decoder {
    jpeg_decompress_struct jpeg {};
    jpeg_error_mgr errors {};
    jpeg_source_mgr source {};
    jmp_buf failed;
    JpegRowReader* reader = nullptr;
    std::vector<uint8> buffer;
    bool created = false;
    status_t sourceStatus = B_OK;
    std::string message;
};

namespace {

JpegRowReader::Decoder& DecoderOf(j_common_ptr jpeg)
{
    return *static_cast<JpegRowReader::Decoder*>(jpeg->client_data);
}

// Jumps to the setjmp in Guarded. No destructors run on the way, so a step must hold no local
// objects that need them when it calls libjpeg.
[[noreturn]] void OnError(j_common_ptr jpeg)
{
    char message[JMSG_LENGTH_MAX];
    jpeg->err->format_message(jpeg, message);
    DecoderOf(jpeg).message = message;
    std::longjmp(DecoderOf(jpeg).failed, 1);
}

// Warnings of damage libjpeg can go on past are taken as errors: the
// picture would not be the file's.
void OnMessage(j_common_ptr jpeg, int level)
{
    if (level < 0)
        OnError(jpeg);
}

// Nothing to set up: Open has put the first bytes in the buffer, and resetting it here would lose
// them.
void StartSource(j_decompress_ptr)
{
}

// The next bytes of the file; at its end, the image has ended too early.
boolean FillSource(j_decompress_ptr jpeg)
{
    JpegRowReader::Decoder& decoder = DecoderOf(reinterpret_cast<j_common_ptr>(jpeg));
    decoder.buffer.resize(SourceBuffer);
    size_t got = 0;
    decoder.sourceStatus = decoder.reader->Feed(decoder.buffer.data(), decoder.buffer.size(), got);
    if (decoder.sourceStatus != B_OK)
        OnError(reinterpret_cast<j_common_ptr>(jpeg));
    decoder.source.next_input_byte = decoder.buffer.data();
    decoder.source.bytes_in_buffer = got;
    return TRUE;
}

// A skip may pass the buffer's end. With 30000 bytes left, a skip of 100000 uses them up, then a
// full refill of 65536, and takes the last 4464 from the next.
void SkipSource(j_decompress_ptr jpeg, long count)
{
    JpegRowReader::Decoder& decoder = DecoderOf(reinterpret_cast<j_common_ptr>(jpeg));
    while (count > 0) {
        if (decoder.source.bytes_in_buffer == 0)
            FillSource(jpeg);
        size_t part = std::min<size_t>(size_t(count), decoder.source.bytes_in_buffer);
        decoder.source.next_input_byte += part;
        decoder.source.bytes_in_buffer -= part;
        count -= static_cast<long>(part);
    }
}

void EndSource(j_decompress_ptr)
{
}

}

JpegRowReader::JpegRowReader() = default;

JpegRowReader::~JpegRowReader()
{
    if (m_decoder && m_decoder->created)
        jpeg_destroy_decompress(&m_decoder->jpeg);
}

// The jump target holds only while this call runs, so it is set anew for each step.
template <typename Step> bool JpegRowReader::Guarded(Step step)
{
    if (setjmp(m_decoder->failed) != 0)
        return false;
    step();
    return true;
}

// The source's status comes first: when a read failed, the text OnError formatted does not
// describe that failure.
status_t JpegRowReader::Failed()
{
    if (m_decoder->sourceStatus != B_OK)
        return m_decoder->sourceStatus;
    return Fail("is damaged: " + m_decoder->message);
}

status_t JpegRowReader::Open(const std::string& path, RowForm form)
{
    Reset(form);
    // Decoder has no destructor that frees libjpeg's memory, so the old one is destroyed before it
    // is replaced.
    if (m_decoder && m_decoder->created)
        jpeg_destroy_decompress(&m_decoder->jpeg);
    m_decoder = std::make_unique<Decoder>();
    m_rowsRead = 0;
    if (status_t opened = m_source.Open(path); opened != B_OK)
        return opened;
    uint8 start[3];
    if (m_source.Read(start, sizeof start) != B_OK || start[0] != 0xff || start[1] != 0xd8 || start[2] != 0xff)
        return Fail("is not a JPEG image");

    Decoder& decoder = *m_decoder;
    decoder.reader = this;
    // The three bytes checked above are already taken from the source, so they become libjpeg's
    // first input.
    decoder.buffer.assign(start, start + sizeof start);
    decoder.buffer.reserve(SourceBuffer);
    decoder.jpeg.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = OnError;
    decoder.errors.emit_message = OnMessage;
    decoder.jpeg.client_data = &decoder;
    decoder.source.init_source = StartSource;
    decoder.source.term_source = EndSource;
    decoder.source.resync_to_restart = jpeg_resync_to_restart;
    decoder.source.fill_input_buffer = FillSource;
    decoder.source.skip_input_data = SkipSource;
    decoder.source.next_input_byte = decoder.buffer.data();
    decoder.source.bytes_in_buffer = decoder.buffer.size();

    bool read = Guarded([this, form] {
        Decoder& self = *m_decoder;
        jpeg_create_decompress(&self.jpeg);
        // Set only once creation succeeded, as the destructor relies on it. Creation also clears
        // the struct but for err and client_data, so src is set after it.
        self.created = true;
        self.jpeg.mem->max_memory_to_use = MemoryLimit;
        self.jpeg.src = &self.source;
        jpeg_read_header(&self.jpeg, TRUE);
        if (self.jpeg.jpeg_color_space == JCS_CMYK || self.jpeg.jpeg_color_space == JCS_YCCK)
            return;
        self.jpeg.out_color_space = form == RowForm::Shown ? JCS_EXT_RGBA : JCS_RGB;
        jpeg_start_decompress(&self.jpeg);
    });
    if (!read)
        return Failed();
    if (decoder.jpeg.jpeg_color_space == JCS_CMYK || decoder.jpeg.jpeg_color_space == JCS_YCCK)
        return Fail("is a CMYK JPEG image, which is not read", B_NOT_SUPPORTED);
    m_width = static_cast<int32>(decoder.jpeg.output_width);
    m_height = static_cast<int32>(decoder.jpeg.output_height);
    m_layout = std::to_string(m_width) + " x " + std::to_string(m_height) + ", "
        + (decoder.jpeg.num_components == 1 ? "grey" : "colour") + " JPEG";
    return B_OK;
}

status_t JpegRowReader::ReadRow(std::vector<uint8>& row)
{
    // Keeps libjpeg from being asked for a row past the last. FillSource never suspends, so each
    // call below yields exactly one row.
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    row.resize(size_t(m_width) * (m_form == RowForm::Shown ? 4 : 3));
    JSAMPROW into = row.data();
    if (!Guarded([this, into] {
            JSAMPROW rows[1] = { into };
            jpeg_read_scanlines(&m_decoder->jpeg, rows, 1);
        }))
        return Failed();
    m_rowsRead++;
    return B_OK;
}

status_t JpegRowReader::ReadRest()
{
    std::vector<uint8> row;
    while (m_rowsRead < m_height) {
        if (status_t read = ReadRow(row); read != B_OK)
            return read;
    }
    // libjpeg takes it as an error to finish before all rows are read, hence the loop above.
    // Finishing reads on to the end marker, so a file cut off after its last row fails too.
    if (!Guarded([this] { jpeg_finish_decompress(&m_decoder->jpeg); }))
        return Failed();
    return B_OK;
}

std::unique_ptr<RowWriter> JpegRowReader::MakeWriter() const
{
    return std::make_unique<JpegRowWriter>();
}
