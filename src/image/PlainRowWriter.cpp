/*
 * Passes the first file's header, each row and the top file's trailer unchanged to the sink Begin
 * is given.
 */
#include "image/PlainRowWriter.h"

#include "image/RowReader.h"

status_t PlainRowWriter::Begin(ByteSink& sink, const RowReader& first)
{
    m_sink = &sink;
    return m_sink->Write(first.Header());
}

status_t PlainRowWriter::WriteRow(const std::vector<uint8>& row)
{
    return m_sink->Write(row);
}

status_t PlainRowWriter::Finish(const RowReader& top)
{
    return m_sink->Write(top.Trailer());
}
