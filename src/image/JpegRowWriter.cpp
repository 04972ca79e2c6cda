/*
 * Encodes rows of 8-bit RGB into a JPEG through libjpeg and passes the bytes to a ByteSink. Begin
 * checks the source, sets up the Encoder and writes the headers and comment; WriteRow adds one
 * scanline a call, and Finish completes the file, so they must be called in that order. Output
 * gathers in the Encoder's buffer, which the destination callbacks empty into the sink. An error
 * from libjpeg or the sink jumps back to Guarded, and Failed turns it into a status.
 */
#include "image/JpegRowWriter.h"

#include "image/JpegRowReader.h"
#include "image/PngRowReader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr size_t SinkBuffer = 64 * 1024;
// The most a JPEG marker holds.
constexpr size_t CommentLimit = 65533;

}

// libjpeg keeps pointers into this struct, so it must not move between Begin and the destructor.
struct JpegRowWriter::Encoder {
    jpeg_compress_struct jpeg {};
    jpeg_error_mgr errors {};
    jpeg_destination_mgr destination {};
    jmp_buf failed;
    JpegRowWriter* writer = nullptr;
    std::vector<uint8> buffer;
    bool created = false;
    status_t sinkStatus = B_OK;
    std::string message;
};

namespace {

JpegRowWriter::Encoder& EncoderOf(j_common_ptr jpeg)
{
    return *static_cast<JpegRowWriter::Encoder*>(jpeg->client_data);
}

[[noreturn]] void OnError(j_common_ptr jpeg)
{
    char message[JMSG_LENGTH_MAX];
    jpeg->err->format_message(jpeg, message);
    EncoderOf(jpeg).message = message;
    std::longjmp(EncoderOf(jpeg).failed, 1);
}

// Takes the place of libjpeg's own handler, which would print warnings to stderr.
void OnMessage(j_common_ptr, int)
{
}

void StartDestination(j_compress_ptr jpeg)
{
    JpegRowWriter::Encoder& encoder = EncoderOf(reinterpret_cast<j_common_ptr>(jpeg));
    encoder.destination.next_output_byte = encoder.buffer.data();
    encoder.destination.free_in_buffer = encoder.buffer.size();
}

// After a good write the whole buffer is free again. A failed one leaves through OnError, with the
// sink's status kept for Failed.
void Drain(j_compress_ptr jpeg, size_t size)
{
    JpegRowWriter::Encoder& encoder = EncoderOf(reinterpret_cast<j_common_ptr>(jpeg));
    encoder.sinkStatus = encoder.writer->Drain(encoder.buffer.data(), size);
    if (encoder.sinkStatus != B_OK)
        OnError(reinterpret_cast<j_common_ptr>(jpeg));
    encoder.destination.next_output_byte = encoder.buffer.data();
    encoder.destination.free_in_buffer = encoder.buffer.size();
}

// libjpeg calls this when the buffer is full and expects all of it to be written, whatever
// free_in_buffer says at that moment.
boolean EmptyDestination(j_compress_ptr jpeg)
{
    Drain(jpeg, EncoderOf(reinterpret_cast<j_common_ptr>(jpeg)).buffer.size());
    return TRUE;
}

// Called as compression finishes, to write the part of the buffer in use: with 60000 of 65536
// bytes free, 5536 are written. Without Finish these last bytes never reach the sink.
void EndDestination(j_compress_ptr jpeg)
{
    JpegRowWriter::Encoder& encoder = EncoderOf(reinterpret_cast<j_common_ptr>(jpeg));
    Drain(jpeg, encoder.buffer.size() - encoder.destination.free_in_buffer);
}

}

JpegRowWriter::JpegRowWriter() = default;

JpegRowWriter::~JpegRowWriter()
{
    if (m_encoder && m_encoder->created)
        jpeg_destroy_compress(&m_encoder->jpeg);
}

// Each step sets its own jump target, as one left by an earlier call is no longer valid. A step
// must hold no local objects with destructors.
template <typename Step> bool JpegRowWriter::Guarded(Step step)
{
    if (setjmp(m_encoder->failed) != 0)
        return false;
    step();
    return true;
}

status_t JpegRowWriter::Drain(const uint8* bytes, size_t size)
{
    return m_sink->Write(bytes, size);
}

// A sink failure goes first, since the message formatted for it does not tell what the sink
// reported.
status_t JpegRowWriter::Failed()
{
    if (m_encoder->sinkStatus != B_OK)
        return m_encoder->sinkStatus;
    return Fail("cannot be written: libjpeg says " + m_encoder->message);
}

// The software line goes after the comment's first line: "Render Date: D\nNote" with software "S"
// gives "Render Date: D\nSoftware: S\nNote". A comment without a line break gets one before the
// software line.
std::string JpegRowWriter::CommentOf(const std::string& pngComment, const std::string& pngSoftware)
{
    if (pngSoftware.empty())
        return pngComment;
    std::string software = "Software: " + pngSoftware + "\n";
    size_t line = pngComment.find('\n');
    if (line == std::string::npos)
        return pngComment.empty() ? software : pngComment + "\n" + software;
    return pngComment.substr(0, line + 1) + software + pngComment.substr(line + 1);
}

std::string JpegRowWriter::Refusal(const RowReader& first)
{
    if (dynamic_cast<const JpegRowReader*>(&first))
        return {};
    // Colour type 2 is PNG's plain RGB. With 8 bits a channel, its rows have the three bytes a
    // pixel the encoder is told to expect.
    const auto* png = dynamic_cast<const PngRowReader*>(&first);
    if (!png || png->Described().depth != 8 || png->Described().colourType != 2)
        return "is " + first.Layout() + ", and a JPEG image is made of 8-bit RGB PNG bands";
    return {};
}

status_t JpegRowWriter::Begin(ByteSink& sink, const RowReader& first)
{
    // The sink is borrowed and must outlive Finish, which still writes to it.
    m_sink = &sink;
    if (std::string refused = Refusal(first); !refused.empty())
        return Fail("cannot be written: its first band " + refused, B_MISMATCHED_VALUES);
    std::string comment;
    if (const auto* png = dynamic_cast<const PngRowReader*>(&first))
        comment = CommentOf(png->Text("Comment"), png->Text("Software"));
    m_rowBytes = size_t(first.Width()) * 3;

    m_encoder = std::make_unique<Encoder>();
    Encoder& encoder = *m_encoder;
    encoder.writer = this;
    encoder.buffer.resize(SinkBuffer);
    encoder.jpeg.err = jpeg_std_error(&encoder.errors);
    encoder.errors.error_exit = OnError;
    encoder.errors.emit_message = OnMessage;
    encoder.jpeg.client_data = &encoder;
    encoder.destination.init_destination = StartDestination;
    encoder.destination.empty_output_buffer = EmptyDestination;
    encoder.destination.term_destination = EndDestination;
    JDIMENSION width = static_cast<JDIMENSION>(first.Width());
    JDIMENSION height = static_cast<JDIMENSION>(first.Height());
    const std::string* text = &comment;
    bool begun = Guarded([this, width, height, text] {
        Encoder& self = *m_encoder;
        jpeg_create_compress(&self.jpeg);
        self.created = true;
        self.jpeg.dest = &self.destination;
        self.jpeg.image_width = width;
        self.jpeg.image_height = height;
        self.jpeg.input_components = 3;
        self.jpeg.in_color_space = JCS_RGB;
        jpeg_set_defaults(&self.jpeg);
        jpeg_set_quality(&self.jpeg, Quality, TRUE);
        // Must follow jpeg_set_defaults, which sets the subsampled factors that this loop
        // replaces.
        for (int component = 0; component < self.jpeg.num_components; component++) {
            self.jpeg.comp_info[component].h_samp_factor = 1;
            self.jpeg.comp_info[component].v_samp_factor = 1;
        }
        jpeg_start_compress(&self.jpeg, TRUE);
        // A comment marker has its place after the start and before the first scanline. Longer
        // text is cut, because libjpeg refuses a marker above the limit.
        if (!text->empty())
            jpeg_write_marker(&self.jpeg, JPEG_COM, reinterpret_cast<const JOCTET*>(text->data()),
                static_cast<unsigned int>(std::min(text->size(), CommentLimit)));
    });
    return begun ? B_OK : Failed();
}

status_t JpegRowWriter::WriteRow(const std::vector<uint8>& row)
{
    // libjpeg gets only a pointer and reads width times 3 bytes from it, 1920 for a width of 640;
    // a shorter row would be read past its end.
    if (row.size() != m_rowBytes)
        return Fail("cannot be written: a row has the wrong size");
    JSAMPROW bytes = const_cast<JSAMPROW>(row.data());
    if (!Guarded([this, bytes] {
            JSAMPROW rows[1] = { bytes };
            jpeg_write_scanlines(&m_encoder->jpeg, rows, 1);
        }))
        return Failed();
    return B_OK;
}

status_t JpegRowWriter::Finish(const RowReader&)
{
    // libjpeg fails here if fewer rows were written than the height given in Begin.
    if (!Guarded([this] { jpeg_finish_compress(&m_encoder->jpeg); }))
        return Failed();
    return B_OK;
}
