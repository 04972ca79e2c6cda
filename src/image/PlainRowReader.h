#pragma once

#include "image/RowReader.h"

// A reader of a file whose rows lie one after the other as they are, each
// m_rowBytes long, after a header its subclass reads in Open; rows are
// copied as they stand and written back by a plain writer, or turned into
// shown pixels by the subclass.
class PlainRowReader : public RowReader {
public:
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest() override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

protected:
    // Begins the rows after the header, which Open has read.
    void StartRows(size_t rowBytes);
    // Reads the next row as it is stored, into row (rowBytes long): as it
    // stands in the file, unless a subclass decodes it.
    virtual status_t ReadStored(std::vector<uint8>& row);
    // The stored row's pixels, m_width of them, in the shown form.
    virtual void Show(const uint8* stored, uint8* shown) const = 0;

    size_t RowBytes() const { return m_rowBytes; }
    int32 RowsRead() const { return m_rowsRead; }

private:
    size_t m_rowBytes = 0;
    int32 m_rowsRead = 0;
    std::vector<uint8> m_stored;
};
