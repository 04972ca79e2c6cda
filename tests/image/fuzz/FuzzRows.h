#pragma once

// Fuzzes one image type's reader: whatever the file holds, its rows are
// read in both forms as far as the reader lets them be, and must come in
// the sizes it promises. AddressSanitizer and UndefinedBehaviorSanitizer
// watch every step.
#include "image/RowReader.h"

#include "FuzzedFile.h"

#include <cstdlib>

template <typename Reader> void FuzzRows(const uint8_t* data, size_t size, const char* leaf)
{
    static FuzzedFile file(leaf);
    const std::string& path = file.Write(data, size);
    std::vector<uint8> row;
    {
        Reader stored;
        if (stored.Open(path, RowForm::Stored) == B_OK) {
            bool whole = true;
            for (int32 at = 0; at < stored.Height() && whole; at += stored.RowsPerRead())
                whole = stored.ReadRow(row) == B_OK;
            if (whole)
                stored.ReadRest();
        }
    }
    Reader shown;
    if (shown.Open(path, RowForm::Shown) != B_OK)
        return;
    for (int32 y = 0; y < shown.Height(); y++) {
        if (shown.ReadRow(row) != B_OK)
            return;
        if (row.size() != size_t(shown.Width()) * 4)
            std::abort();
    }
}
