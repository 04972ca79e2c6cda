#pragma once

#include "image/OutputFormat.h"
#include "image/Picture.h"

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string>

// Reads the picture of an image file of any type POV-Ray writes, known by
// its first bytes (Targa by elimination, having none of its own), through
// the reader of its type, row by row into a PictureScaler: a large image is
// never held whole. Decodes on the calling thread, which may take a while
// for a large image: for a thread of the caller's own, never a window's.
class PictureReader {
public:
    // The picture of the file at path, fitted into roomWidth by roomHeight
    // (0 for no bound); B_OK, or why there is none in Reason().
    status_t Read(const std::string& path, int32 roomWidth, int32 roomHeight, Picture& picture);
    // What is wrong with the file, in words that follow its name.
    const std::string& Reason() const { return m_reason; }

    // The type of the file whose first bytes these are, as far as they tell.
    static std::optional<OutputFormat> TypeOf(const uint8* start, size_t size);

private:
    status_t Fail(std::string reason, status_t status);

    std::string m_reason;
};
