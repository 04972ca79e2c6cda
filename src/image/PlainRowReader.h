#pragma once

#include "image/RowReader.h"

// A reader of a file whose rows lie one after the other as they are, each
// m_rowBytes long, after a header its subclass reads in Open; rows are
// copied as they stand and written back by a plain writer.
class PlainRowReader : public RowReader {
public:
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest(std::vector<uint8>& trailer, uint64& trailerOffset) override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

protected:
    size_t m_rowBytes = 0;
    int32 m_rowsRead = 0;
};
