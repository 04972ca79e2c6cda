#pragma once

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string>
#include <vector>

// What the editor called program (the name alone: "gedit", "kate", "code")
// is given after its own path to open file at line, each argument whole, in
// the editor's own syntax; with line 0, the file alone. Nothing for a
// program that is not known to take a line this way.
std::optional<std::vector<std::string>> EditorArguments(const std::string& program, const std::string& file,
    int32 line);
