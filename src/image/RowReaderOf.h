#pragma once

#include "image/OutputFormat.h"
#include "image/RowReader.h"

#include <memory>

// The reader of files of the type: one for each type POV-Ray writes, which
// the band joiner and the pictures of the panel share.
std::unique_ptr<RowReader> RowReaderOf(OutputFormat type);
