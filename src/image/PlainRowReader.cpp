#include "image/PlainRowReader.h"

#include "image/PlainRowWriter.h"

namespace {

constexpr size_t TrailerLimit = 64 * 1024 * 1024;

}

status_t PlainRowReader::ReadRow(std::vector<uint8>& row)
{
    if (m_rowsRead >= m_height)
        return Fail("has no more rows", B_ERROR);
    row.resize(m_rowBytes);
    if (status_t read = m_source.Read(row.data(), row.size()); read != B_OK)
        return read;
    m_rowsRead++;
    return B_OK;
}

status_t PlainRowReader::ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset)
{
    if (status_t skipped = m_source.Skip(uint64(m_height - m_rowsRead) * m_rowBytes); skipped != B_OK)
        return skipped;
    m_rowsRead = m_height;
    trailerOffset = m_source.Offset();
    return m_source.ReadToEnd(trailer, TrailerLimit);
}

std::unique_ptr<RowWriter> PlainRowReader::MakeWriter() const
{
    return std::make_unique<PlainRowWriter>();
}
