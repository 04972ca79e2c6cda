#include "image/ExrRowWriter.h"

#include "image/ExrRowReader.h"

#include <openexr.h>

namespace {

int64_t WriteToSink(exr_const_context_t, void* writer, const void* bytes, uint64_t size, uint64_t offset,
    exr_stream_error_func_ptr_t)
{
    return static_cast<ExrRowWriter*>(writer)->WriteAt(offset, bytes, size);
}

// The writer whose call into the library this thread is in. The library
// calls its error handler holding the context's lock, so the handler must
// not ask the context for its user data (which takes the lock again, and
// waits for good); it asks this.
thread_local ExrRowWriter* t_writer = nullptr;

void OnError(exr_const_context_t, exr_result_t, const char* message)
{
    if (t_writer)
        t_writer->NoteError(message);
}

// Marks the writer's calls into the library for as long as it lives.
class Calling {
public:
    explicit Calling(ExrRowWriter* writer)
        : m_before(t_writer)
    {
        t_writer = writer;
    }
    ~Calling() { t_writer = m_before; }
    Calling(const Calling&) = delete;
    Calling& operator=(const Calling&) = delete;

private:
    ExrRowWriter* m_before;
};

}

ExrRowWriter::ExrRowWriter() = default;

ExrRowWriter::~ExrRowWriter()
{
    Calling calling(this);
    // A join that failed half-way: the library frees its context, and
    // what it writes then goes into a file that is removed.
    if (m_exr)
        exr_finish(&m_exr);
}

int64 ExrRowWriter::WriteAt(uint64 offset, const void* bytes, uint64 size)
{
    m_sinkStatus = m_sink->WriteAt(offset, bytes, size);
    return m_sinkStatus == B_OK ? static_cast<int64>(size) : -1;
}

void ExrRowWriter::NoteError(const char* message)
{
    m_exrError = message ? message : "";
}

status_t ExrRowWriter::Failed(int result, const std::string& doing)
{
    if (m_sinkStatus != B_OK)
        return m_sinkStatus;
    std::string said = m_exrError.empty() ? exr_get_default_error_message(result) : m_exrError;
    return Fail("cannot be written: " + doing + ", OpenEXR says \"" + said + "\"");
}

status_t ExrRowWriter::Begin(ByteSink& sink, const RowReader& first)
{
    Calling calling(this);
    m_sink = &sink;
    const auto* exr = dynamic_cast<const ExrRowReader*>(&first);
    if (!exr)
        return Fail("cannot be written: its first band is no OpenEXR image", B_BAD_VALUE);
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = OnError;
    init.user_data = this;
    init.write_fn = WriteToSink;
    if (int started = exr_start_write(&m_exr, "joined image", EXR_WRITE_FILE_DIRECTLY, &init);
        started != EXR_ERR_SUCCESS) {
        m_exr = nullptr;
        return Failed(started, "OpenEXR cannot be set up");
    }
    int part = 0;
    if (int added = exr_add_part(m_exr, nullptr, EXR_STORAGE_SCANLINE, &part); added != EXR_ERR_SUCCESS)
        return Failed(added, "its part cannot be made");
    if (int copied = exr_copy_unset_attributes(m_exr, part, exr->Context(), 0); copied != EXR_ERR_SUCCESS)
        return Failed(copied, "the attributes of its first band cannot be copied");
    if (int written = exr_write_header(m_exr); written != EXR_ERR_SUCCESS)
        return Failed(written, "its header cannot be written");
    m_nextRow = exr->FirstRow();
    m_blockRows = exr->RowsPerRead();
    return B_OK;
}

status_t ExrRowWriter::WriteRow(const std::vector<uint8>& block)
{
    Calling calling(this);
    if (int written = exr_write_scanline_chunk(m_exr, 0, m_nextRow, block.data(), block.size());
        written != EXR_ERR_SUCCESS)
        return Failed(written, "a block of rows cannot be written");
    m_nextRow += m_blockRows;
    return B_OK;
}

status_t ExrRowWriter::Finish(const RowReader&)
{
    Calling calling(this);
    int finished = exr_finish(&m_exr);
    m_exr = nullptr;
    if (finished != EXR_ERR_SUCCESS)
        return Failed(finished, "its table of blocks cannot be written");
    return m_sinkStatus;
}
