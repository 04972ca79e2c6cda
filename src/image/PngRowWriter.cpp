/*
 * Writes a PNG image through libpng from what PngRowReader kept of its files. Begin takes size,
 * palette, transparency and leading chunks from the first reader, WriteRow compresses rows in the
 * order they come, and Finish adds the trailing chunks of the top reader, whose ReadRest must have
 * run by then to have gathered them. libpng's output goes through WriteToSink and Drain to the
 * sink, which must outlive the writing; its errors come back through OnError into Guarded, and
 * Failed makes a status of them.
 */
#include "image/PngRowWriter.h"

#include "image/PngRowReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

// As libpng's callback cannot return a status, Drain keeps the sink's and png_error abandons the
// call.
void WriteToSink(png_structp png, png_bytep data, size_t length)
{
    auto* writer = static_cast<PngRowWriter*>(png_get_io_ptr(png));
    if (writer->Drain(data, length) != B_OK)
        png_error(png, "");
}

// The sink is flushed once, when the whole file is written.
void Flush(png_structp)
{
}

void OnError(png_structp png, png_const_charp message)
{
    static_cast<PngRowWriter*>(png_get_error_ptr(png))->NoteError(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp)
{
}

// The chunks as libpng takes them to write, pointing into kept.
std::vector<png_unknown_chunk> Unknowns(const std::vector<PngRowReader::Chunk>& kept, uint8 location)
{
    std::vector<png_unknown_chunk> chunks;
    for (const PngRowReader::Chunk& chunk : kept) {
        png_unknown_chunk unknown {};
        std::memcpy(unknown.name, chunk.name, 5);
        unknown.data = const_cast<png_bytep>(chunk.data.data());
        unknown.size = chunk.data.size();
        // Begin passes 0, and each chunk stays where it was read; Finish passes PNG_AFTER_IDAT, so
        // that png_write_end writes them.
        unknown.location = location ? location : chunk.location;
        chunks.push_back(unknown);
    }
    return chunks;
}

}

PngRowWriter::PngRowWriter() = default;

PngRowWriter::~PngRowWriter()
{
    if (m_png)
        png_destroy_write_struct(&m_png, &m_info);
}

template <typename Step> bool PngRowWriter::Guarded(Step step)
{
    // OnError lands here with 1. The jump runs no destructors, so vectors a step uses are built by
    // the caller, outside it.
    if (setjmp(png_jmpbuf(m_png)) != 0)
        return false;
    step();
    return true;
}

status_t PngRowWriter::Drain(const uint8* bytes, size_t size)
{
    m_sinkStatus = m_sink->Write(bytes, size);
    return m_sinkStatus;
}

void PngRowWriter::NoteError(const char* message)
{
    m_libpngError = message ? message : "";
}

status_t PngRowWriter::Failed()
{
    // A sink that failed, say on a full disk, is the true cause of the libpng error that followed.
    if (m_sinkStatus != B_OK)
        return m_sinkStatus;
    return Fail("cannot be written: libpng says " + m_libpngError);
}

status_t PngRowWriter::Begin(ByteSink& sink, const RowReader& first)
{
    m_sink = &sink;
    const auto* png = dynamic_cast<const PngRowReader*>(&first);
    if (!png)
        return Fail("cannot be written: its first band is no PNG image", B_BAD_VALUE);
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (m_png)
        m_info = png_create_info_struct(m_png);
    if (!m_png || !m_info)
        return Fail("cannot be written: libpng cannot be set up", B_NO_MEMORY);
    const PngRowReader::Description& described = png->Described();
    std::vector<png_color> palette;
    // Whole triples only: 6 bytes give two colours, at i = 0 and 3.
    for (size_t i = 0; i + 2 < described.palette.size(); i += 3)
        palette.push_back({ described.palette[i], described.palette[i + 1], described.palette[i + 2] });
    png_color_16 transparent {};
    transparent.gray = described.transparentGrey;
    transparent.red = described.transparentRed;
    transparent.green = described.transparentGreen;
    transparent.blue = described.transparentBlue;
    std::vector<png_unknown_chunk> chunks = Unknowns(described.chunks, 0);
    const png_color* colours = palette.data();
    bool written = Guarded([&] {
        png_set_write_fn(m_png, this, WriteToSink, Flush);
        png_set_IHDR(m_png, m_info, described.width, described.height, described.depth, described.colourType,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty())
            png_set_PLTE(m_png, m_info, colours, static_cast<int>(palette.size()));
        // Both kinds of transparency are handed over and libpng writes the one that fits the
        // colour type: the alphas for a palette, the single colour for grey or RGB.
        if (described.hasTransparency)
            png_set_tRNS(m_png, m_info, described.transparentAlpha.data(),
                static_cast<int>(described.transparentAlpha.size()), &transparent);
        // Chunks libpng does not know are written too, whether or not they
        // are safe to copy: they are the same image's.
        png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
        if (!chunks.empty())
            png_set_unknown_chunks(m_png, m_info, chunks.data(), static_cast<int>(chunks.size()));
        png_write_info(m_png, m_info);
    });
    if (!written)
        return Failed();
    // Known only once IHDR is set; WriteRow holds every row to it.
    m_rowBytes = png_get_rowbytes(m_png, m_info);
    return B_OK;
}

status_t PngRowWriter::WriteRow(const std::vector<uint8>& row)
{
    // png_write_row takes a bare pointer and reads m_rowBytes from it, so a shorter row would be
    // read past its end.
    if (row.size() != m_rowBytes)
        return Fail("cannot be written: a row has the wrong size");
    const uint8* bytes = row.data();
    if (!Guarded([this, bytes] { png_write_row(m_png, bytes); }))
        return Failed();
    return B_OK;
}

status_t PngRowWriter::Finish(const RowReader& top)
{
    const auto* png = dynamic_cast<const PngRowReader*>(&top);
    if (!png)
        return Fail("cannot be written: its top band is no PNG image", B_BAD_VALUE);
    // libpng adds these to the chunks set in Begin; those are not written twice, as png_write_end
    // takes only the ones placed after the image data.
    std::vector<png_unknown_chunk> chunks = Unknowns(png->Described().chunksAfter, PNG_AFTER_IDAT);
    bool written = Guarded([&] {
        if (!chunks.empty())
            png_set_unknown_chunks(m_png, m_info, chunks.data(), static_cast<int>(chunks.size()));
        png_write_end(m_png, m_info);
    });
    return written ? B_OK : Failed();
}
