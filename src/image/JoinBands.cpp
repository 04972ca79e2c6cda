#include "image/JoinBands.h"

#include "image/ByteSink.h"
#include "image/JpegRowWriter.h"
#include "image/RowReaderOf.h"
#include "image/RowWriter.h"

#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"

#include <algorithm>
#include <memory>

namespace {

// The writer of an image of the type from the bands' rows.
std::unique_ptr<RowWriter> WriterFor(OutputFormat format, const RowReader& first)
{
    if (format == OutputFormat::Jpeg)
        return std::make_unique<JpegRowWriter>();
    return first.MakeWriter();
}

std::string RowsText(const RowBand& rows)
{
    if (rows.first == rows.last)
        return "row " + std::to_string(rows.first);
    return "rows " + std::to_string(rows.first) + " to " + std::to_string(rows.last);
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

JoinResult Failure(status_t status, std::string reason)
{
    return { status == B_OK ? B_ERROR : status, std::move(reason) };
}

JoinResult BandFailure(const BandFile& band, status_t status, const std::string& reason)
{
    return Failure(status, "The band file " + Quoted(band.path) + " (" + RowsText(band.rows) + ") " + reason + ".");
}

// The bands sorted from the top, or why they do not make one image.
JoinResult CheckCover(std::vector<BandFile>& bands)
{
    if (bands.empty())
        return Failure(B_BAD_VALUE, "There are no bands to join.");
    std::sort(bands.begin(), bands.end(),
        [](const BandFile& a, const BandFile& b) { return a.rows.first < b.rows.first; });
    int32 next = 1;
    for (size_t i = 0; i < bands.size(); i++) {
        const RowBand& rows = bands[i].rows;
        if (rows.first < 1 || rows.last < rows.first)
            return Failure(B_BAD_VALUE, "The band file " + Quoted(bands[i].path) + " is for rows "
                + std::to_string(rows.first) + " to " + std::to_string(rows.last) + ", which are no rows of an image.");
        if (rows.first > next)
            return Failure(B_BAD_VALUE, "No band holds " + RowsText({ next, rows.first - 1 }) + ".");
        if (rows.first < next)
            return Failure(B_BAD_VALUE, "The band files " + Quoted(bands[i - 1].path) + " and "
                + Quoted(bands[i].path) + " both hold " + RowsText({ rows.first, std::min(next - 1, rows.last) }) + ".");
        next = rows.last + 1;
    }
    return {};
}

// Where the image is written until it is complete: a hidden name beside
// it. The thread's number keeps two joins of this program apart; the
// attempt counts on when something is there already, such as the file of
// another program's join or of one that was killed, or a link someone put
// there.
std::string TemporaryPathFor(const std::string& imagePath, int attempt)
{
    size_t slash = imagePath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : imagePath.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    return folder + "." + leaf + ".joining-" + std::to_string(current_team()) + "-"
        + std::to_string(find_thread(nullptr)) + (attempt > 0 ? "-" + std::to_string(attempt) : "");
}

constexpr int TemporaryAttempts = 100;

class Join {
public:
    Join(OutputFormat format, std::vector<BandFile> bands, std::string imagePath)
        : m_format(format)
        , m_bands(std::move(bands))
        , m_imagePath(std::move(imagePath))
    {
    }

    ~Join()
    {
        // Whatever stopped the join, its half-written file goes.
        if (m_created) {
            m_sink.Close();
            BEntry(m_temporaryPath.c_str()).Remove();
        }
    }

    JoinResult Run();

private:
    // Copies the band's rows from its file, opened when the reader is not.
    JoinResult CopyBand(const BandFile& band, RowReader& reader, bool opened);
    JoinResult SinkFailure(status_t status, const std::string& reason) const
    {
        return Failure(status, "The image " + Quoted(m_imagePath) + " cannot be joined: its temporary file "
            + Quoted(m_temporaryPath) + " " + reason + ".");
    }

    OutputFormat m_format;
    std::vector<BandFile> m_bands;
    std::string m_imagePath;
    std::string m_temporaryPath;
    ByteSink m_sink;
    bool m_created = false;
    std::unique_ptr<RowReader> m_first;
    std::string m_layout;
    std::unique_ptr<RowWriter> m_writer;
    // The reader of the band that holds row 1, read to its end: the
    // trailer of the image is its file's.
    std::unique_ptr<RowReader> m_top;
};

JoinResult Join::Run()
{
    if (JoinResult covered = CheckCover(m_bands); covered.status != B_OK)
        return covered;

    const BandFile& top = m_bands.front();
    m_first = RowReaderOf(BandType(m_format));
    if (status_t opened = m_first->Open(top.path); opened != B_OK)
        return BandFailure(top, opened, m_first->Reason());
    if (m_first->Height() != m_bands.back().rows.last)
        return Failure(B_BAD_VALUE, "The band files hold rows 1 to " + std::to_string(m_bands.back().rows.last)
            + ", but the image " + Quoted(top.path) + " has " + std::to_string(m_first->Height()) + " rows.");

    if (m_format == OutputFormat::Jpeg) {
        if (std::string refused = JpegRowWriter::Refusal(*m_first); !refused.empty())
            return BandFailure(top, B_MISMATCHED_VALUES, refused);
    }

    status_t created = B_FILE_EXISTS;
    for (int attempt = 0; created == B_FILE_EXISTS && attempt < TemporaryAttempts; attempt++) {
        m_temporaryPath = TemporaryPathFor(m_imagePath, attempt);
        created = m_sink.Open(m_temporaryPath);
    }
    if (created != B_OK)
        return SinkFailure(created, m_sink.Reason());
    m_created = true;
    m_layout = m_first->Layout();
    m_writer = WriterFor(m_format, *m_first);
    if (status_t begun = m_writer->Begin(m_sink, *m_first); begun != B_OK)
        return SinkFailure(begun, m_writer->Reason());

    // The bands in the order the file keeps their rows. A file whose top
    // row comes first is read for its rows by the reader that read the
    // header; it has read nothing more.
    bool bottomUp = m_first->BottomUp();
    for (size_t i = 0; i < m_bands.size(); i++) {
        const BandFile& band = bottomUp ? m_bands[m_bands.size() - 1 - i] : m_bands[i];
        bool useFirst = !bottomUp && i == 0;
        std::unique_ptr<RowReader> reader = useFirst ? std::move(m_first) : RowReaderOf(BandType(m_format));
        if (JoinResult copied = CopyBand(band, *reader, useFirst); copied.status != B_OK)
            return copied;
        if (band.rows.first == 1)
            m_top = std::move(reader);
    }

    if (status_t finished = m_writer->Finish(*m_top); finished != B_OK)
        return SinkFailure(finished, m_writer->Reason());
    if (status_t finished = m_sink.Finish(); finished != B_OK)
        return SinkFailure(finished, m_sink.Reason());
    m_sink.Close();
    BEntry entry(m_temporaryPath.c_str());
    if (status_t renamed = entry.Rename(m_imagePath.c_str(), true); renamed != B_OK)
        return Failure(renamed, "The joined image cannot be moved from " + Quoted(m_temporaryPath) + " to "
            + Quoted(m_imagePath) + ": " + status_text(renamed) + ".");
    m_created = false;
    return {};
}

JoinResult Join::CopyBand(const BandFile& band, RowReader& reader, bool opened)
{
    if (!opened) {
        if (status_t status = reader.Open(band.path); status != B_OK)
            return BandFailure(band, status, reader.Reason());
    }
    if (reader.Layout() != m_layout)
        return BandFailure(band, B_MISMATCHED_VALUES, "is " + reader.Layout() + ", unlike "
            + Quoted(m_bands.front().path) + ", which is " + m_layout);

    int32 height = reader.Height();
    int32 before = reader.BottomUp() ? height - band.rows.last : band.rows.first - 1;
    int32 end = before + band.rows.Rows();
    // A file that compresses its rows in blocks gives and takes them only
    // whole: the band must begin with a block and end with one, or with
    // the image.
    int32 perRead = reader.RowsPerRead();
    if (perRead > 1 && (before % perRead != 0 || (end % perRead != 0 && end != height)))
        return BandFailure(band, B_NOT_SUPPORTED, "keeps its rows in blocks of " + std::to_string(perRead)
            + ", and the band does not begin and end with one");
    std::vector<uint8> rows;
    for (int32 at = 0; at < end; at += perRead) {
        if (status_t read = reader.ReadRow(rows); read != B_OK)
            return BandFailure(band, read, reader.Reason());
        if (at < before)
            continue;
        if (status_t written = m_writer->WriteRow(rows); written != B_OK)
            return SinkFailure(written, m_writer->Reason());
    }
    // Every file is read to its end, so a damaged one is noticed even
    // where its rows are not taken.
    if (status_t rest = reader.ReadRest(); rest != B_OK)
        return BandFailure(band, rest, reader.Reason());
    return {};
}

}

OutputFormat BandType(OutputFormat image)
{
    return image == OutputFormat::Jpeg ? OutputFormat::Png : image;
}

JoinResult JoinBands(OutputFormat format, const std::vector<BandFile>& bands, const std::string& imagePath)
{
    return Join(format, bands, imagePath).Run();
}
