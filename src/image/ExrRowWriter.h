#pragma once

#include "image/RowWriter.h"

struct _priv_exr_context_t;

// Writes an OpenEXR file through OpenEXR's core library from the blocks of
// rows an ExrRowReader gives in the stored form: the first file's header,
// every attribute as it was, then the blocks as they were compressed, and
// the table of where they lie.
class ExrRowWriter : public RowWriter {
public:
    ExrRowWriter();
    ~ExrRowWriter() override;
    ExrRowWriter(const ExrRowWriter&) = delete;
    ExrRowWriter& operator=(const ExrRowWriter&) = delete;

    status_t Begin(ByteSink& sink, const RowReader& first) override;
    status_t WriteRow(const std::vector<uint8>& block) override;
    status_t Finish(const RowReader& top) override;

    // The library's side, for its callbacks.
    int64 WriteAt(uint64 offset, const void* bytes, uint64 size);
    void NoteError(const char* message);

private:
    status_t Failed(int result, const std::string& doing);

    _priv_exr_context_t* m_exr = nullptr;
    std::string m_exrError;
    status_t m_sinkStatus = B_OK;
    int32 m_nextRow = 0;
    int32 m_blockRows = 1;
};
