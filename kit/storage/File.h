#pragma once

#include "kit/storage/Node.h"

// A file opened for its data, and for its attributes as any node.
class BFile : public BNode {
public:
    BFile();
    BFile(const char* path, uint32 openMode);
    BFile(const entry_ref* ref, uint32 openMode);
    ~BFile() override;

    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    void Unset() override;

    bool IsReadable() const;

    // Reads at the current position. At the end of the file nothing is
    // stored and the result is 0.
    ssize_t Read(void* buffer, size_t size);
    ssize_t Write(const void* buffer, size_t size);
    // Read and write at a position, leaving the current one as it is; safe
    // from several threads at once.
    ssize_t ReadAt(off_t position, void* buffer, size_t size) const;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    status_t GetSize(off_t* size) const;
    status_t SetSize(off_t size);

private:
    uint32 m_mode = 0;
};
