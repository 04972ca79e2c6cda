/*
 * Turns an image file into an RGBA picture fitted to the room given. Read tells the type from the
 * file's first bytes, not its name, opens the matching row reader in its shown form and passes
 * each row to a PictureScaler, which builds the picture. Failures leave their text in m_reason.
 */
#include "image/PictureReader.h"

#include "image/PictureScaler.h"
#include "image/RowReaderOf.h"

#include "kit/storage/File.h"

#include <cstring>

namespace {

// A picture shown whole is not made larger than this: 64 million pixels.
constexpr uint64 WholeLimit = 256 * 1024 * 1024;

bool Starts(const uint8* start, size_t size, const char* magic, size_t length)
{
    return size >= length && std::memcmp(start, magic, length) == 0;
}

}

// Targa has no signature, so its 18-byte header is judged by its fields; the second byte, 0 or 1,
// keeps it apart from the signatures above. Run-length types 9 to 11 also give Targa, never
// TargaRle. A short or empty file fails the size checks.
std::optional<OutputFormat> PictureReader::TypeOf(const uint8* start, size_t size)
{
    if (Starts(start, size, "\x89PNG\r\n\x1a\n", 8))
        return OutputFormat::Png;
    if (Starts(start, size, "\xff\xd8\xff", 3))
        return OutputFormat::Jpeg;
    if (Starts(start, size, "BM", 2))
        return OutputFormat::Bmp;
    if (Starts(start, size, "#?", 2))
        return OutputFormat::RadianceHdr;
    if (Starts(start, size, "\x76\x2f\x31\x01", 4))
        return OutputFormat::OpenExr;
    if (size >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '6')
        return OutputFormat::Ppm;
    // A Targa header: no colour map or one, and a type of Targa's.
    if (size >= 18 && start[1] <= 1
        && (start[2] == 1 || start[2] == 2 || start[2] == 3 || start[2] == 9 || start[2] == 10 || start[2] == 11))
        return OutputFormat::Targa;
    return std::nullopt;
}

status_t PictureReader::Fail(std::string reason, status_t status)
{
    m_reason = std::move(reason);
    return status;
}

status_t PictureReader::Read(const std::string& path, int32 roomWidth, int32 roomHeight, Picture& picture)
{
    m_reason.clear();
    uint8 start[18] = {};
    ssize_t got = 0;
    {
        BFile file;
        if (status_t opened = file.SetTo(path.c_str(), B_READ_ONLY); opened != B_OK)
            return Fail(std::string("cannot be opened: ") + status_text(opened), opened);
        got = file.Read(start, sizeof start);
        if (got < 0)
            return Fail(std::string("cannot be read: ") + status_text(static_cast<status_t>(got)),
                static_cast<status_t>(got));
    }
    std::optional<OutputFormat> type = TypeOf(start, static_cast<size_t>(got));
    if (!type)
        return Fail("is no image of a type POV-Ray writes", B_BAD_DATA);

    std::unique_ptr<RowReader> reader = RowReaderOf(*type);
    if (status_t opened = reader->Open(path, RowForm::Shown); opened != B_OK)
        return Fail(reader->Reason(), opened);
    PictureScaler scaler(reader->Width(), reader->Height(), roomWidth, roomHeight, reader->BottomUp());
    // The limit is on the scaled picture, not the image: 8192 x 8192 just passes. The casts keep
    // the product from overflowing int32.
    if (uint64(scaler.Width()) * uint64(scaler.Height()) * 4 > WholeLimit)
        return Fail("is too large to be shown", B_NOT_SUPPORTED);
    std::vector<uint8> row;
    for (int32 y = 0; y < reader->Height(); y++) {
        if (status_t read = reader->ReadRow(row); read != B_OK)
            return Fail(reader->Reason(), read);
        scaler.Add(row.data());
    }
    // Assigned only after every row was read, so a failure leaves the caller's picture as it was.
    picture = scaler.Take();
    return B_OK;
}
