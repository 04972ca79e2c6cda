#pragma once

#include "image/RowReader.h"

#include "kit/storage/File.h"

struct _priv_exr_context_t;

// Rows of an OpenEXR file, read through OpenEXR's core library. A single
// part of scan lines is read; tiled, deep and multi-part files are refused.
//
// Stored, one read gives one of the blocks of rows the file compresses
// together (1, 16 or 32 rows, by its compression), as the file keeps it,
// after the library has checked that it decompresses: the writer copies
// the blocks, so a joined image has the very bytes of its bands. Shown, a
// row is decoded from its block, red, green and blue (or the luminance Y)
// tone-mapped as ShownLinear says and divided by alpha, which OpenEXR
// keeps multiplied in.
class ExrRowReader : public RowReader {
public:
    ExrRowReader();
    ~ExrRowReader() override;
    ExrRowReader(const ExrRowReader&) = delete;
    ExrRowReader& operator=(const ExrRowReader&) = delete;

    status_t Open(const std::string& path, RowForm form = RowForm::Stored) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    int32 RowsPerRead() const override { return m_form == RowForm::Stored ? m_blockRows : 1; }
    status_t ReadRest() override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

    // The library's view of the file, for the writer to copy its header.
    const _priv_exr_context_t* Context() const { return m_exr; }
    // The data window's first row, from which the blocks count.
    int32 FirstRow() const { return m_firstRow; }

    // The library's side, for its callbacks.
    int64 ReadAt(uint64 offset, void* into, uint64 size);
    int64 Size() const { return m_size; }
    void NoteError(const char* message);

private:
    status_t Failed(int result, const std::string& doing);
    void Close();
    status_t FindShownChannels();
    status_t DecodeBlock(int32 y);
    void Show(int32 y, std::vector<uint8>& row) const;

    BFile m_file;
    int64 m_size = 0;
    _priv_exr_context_t* m_exr = nullptr;
    std::string m_exrError;
    int32 m_firstRow = 0;
    int32 m_blockRows = 1;
    int32 m_rowsRead = 0;
    std::vector<uint8> m_packed;

    // The shown form's block, decoded to planes of floats: red, green,
    // blue, alpha, and the channels not shown.
    int m_channels[4] = { -1, -1, -1, -1 };  // indices in the channel list; -1 for none
    bool m_grey = false;  // red is the luminance Y
    std::vector<float> m_block;
    int32 m_blockFirst = 0;
    int32 m_blockHeight = 0;
};
