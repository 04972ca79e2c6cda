/*
 * Reads rows of one fixed length in order, straight into the caller's buffer when stored, or
 * through m_stored and Show when shown; StartRows must come before the first ReadRow.
 */
#include "image/PlainRowReader.h"

#include "image/PlainRowWriter.h"

void PlainRowReader::StartRows(size_t rowBytes)
{
    m_rowBytes = rowBytes;
    m_rowsRead = 0;
}

status_t PlainRowReader::ReadRow(std::vector<uint8>& row)
{
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    std::vector<uint8>& stored = m_form == RowForm::Stored ? row : m_stored;
    stored.resize(m_rowBytes);
    if (status_t read = ReadStored(stored); read != B_OK)
        return read;
    m_rowsRead++;
    if (m_form == RowForm::Shown) {
        row.resize(size_t(m_width) * 4);
        Show(stored.data(), row.data());
    }
    return B_OK;
}

status_t PlainRowReader::ReadStored(std::vector<uint8>& row)
{
    return m_source.Read(row.data(), row.size());
}

status_t PlainRowReader::ReadRest()
{
    // The rows left are passed over in one skip: with 40 of 100 rows of 300 bytes read, 60 * 300 =
    // 18000 bytes.
    if (status_t skipped = m_source.Skip(uint64(m_height - m_rowsRead) * m_rowBytes); skipped != B_OK)
        return skipped;
    m_rowsRead = m_height;
    return ReadTrailer();
}

std::unique_ptr<RowWriter> PlainRowReader::MakeWriter() const
{
    return std::make_unique<PlainRowWriter>();
}
