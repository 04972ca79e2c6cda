#pragma once

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The small text files a cluster job keeps beside its images (its
// description, its outcome) and the program's records of its jobs: a first
// line naming the kind of file and its version, then one "key value" a
// line, each value escaped onto its line (LineEscape). A key may come more
// than once; the reader keeps every line in order.
class KeyedText {
public:
    explicit KeyedText(std::string kind);

    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, int64 value);
    std::string Text() const;

    // Nothing when the text is not a file of this kind: another first line,
    // a line with no key, a value escaped as the writer never escapes, or
    // more than MaxBytes.
    static std::optional<KeyedText> Parse(const std::string& kind, const std::string& text);

    // The first value of the key; nothing when the key is not there.
    std::optional<std::string> Value(const std::string& key) const;
    // The first value of the key as a whole number, when it is one.
    std::optional<int64> Number(const std::string& key) const;
    std::vector<std::string> Values(const std::string& key) const;

    static constexpr size_t MaxBytes = 1 << 20;

    // A whole number as the files write it: digits with an optional '-'.
    static std::optional<int64> ReadNumber(const std::string& text);

private:
    std::string m_kind;
    std::vector<std::pair<std::string, std::string>> m_lines;
};
