/*
 * Moves numbers, floats, texts and raw records between memory and a node's typed attributes.
 * Numbers and floats are read through one helper that demands the exact length, and the writers
 * share another that turns an incomplete write into an error. Whole texts are read through the
 * bounded text reader with one spare byte, which exposes a text that is too long. No state is kept
 * between calls.
 */
#include "settings/PrefsAttributes.h"

#include "kit/storage/Node.h"
#include "kit/support/Errors.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace PrefsAttributes {

namespace {

// A value of exactly its own size; false for anything else.
template <typename Value>
bool ReadExactly(BNode& node, const char* name, type_code type, Value* value)
{
    // Room for one byte more than the value, so that a longer one shows as
    // what it is instead of passing as its first bytes.
    uint8 bytes[sizeof(Value) + 1];
    ssize_t read = node.ReadAttr(name, type, 0, bytes, sizeof bytes);
    // For an int32 the buffer is 5 bytes: a 6-byte attribute reads as 5, not 4, and is refused, as
    // is a negative status.
    if (read != static_cast<ssize_t>(sizeof(Value)))
        return false;
    // Copied bytewise because the byte array need not be aligned for Value.
    std::memcpy(value, bytes, sizeof *value);
    return true;
}

}

int32 ReadNumber(BNode& node, const char* name, int32 fallback)
{
    int32 value;
    // On failure value stays uninitialised, so it may be read only after ReadExactly returns true.
    return ReadExactly(node, name, B_INT32_TYPE, &value) ? value : fallback;
}

namespace {

status_t WriteWhole(BNode& node, const char* name, type_code type, const void* data, size_t size)
{
    ssize_t written = node.WriteAttr(name, type, 0, data, size);
    if (written < 0)
        return static_cast<status_t>(written);
    // A short count carries no error code of its own, so B_IO_ERROR stands for it.
    return static_cast<size_t>(written) == size ? B_OK : B_IO_ERROR;
}

}

status_t WriteNumber(BNode& node, const char* name, int32 value)
{
    return WriteWhole(node, name, B_INT32_TYPE, &value, sizeof value);
}

ssize_t ReadText(BNode& node, const char* name, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return 0;
    ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, buffer, capacity);
    // With capacity 8, a 5-byte read puts the NUL at index 5, an 8-byte read at 7, over the last
    // byte; a failed read puts it at 0.
    size_t end = read > 0 ? std::min(static_cast<size_t>(read), capacity - 1) : 0;
    buffer[end] = '\0';
    return read;
}

status_t WriteText(BNode& node, const char* name, const char* text)
{
    return WriteWhole(node, name, B_STRING_TYPE, text, std::strlen(text) + 1);
}

std::string ReadWholeText(BNode& node, const char* name, size_t capacity, const std::string& fallback)
{
    // One byte more than the longest text shows a longer one for what it is.
    std::vector<char> buffer(capacity + 1);
    ssize_t read = ReadText(node, name, buffer.data(), buffer.size());
    // A read of exactly capacity bytes without a NUL still counts as whole, since the spare byte
    // holds the added one.
    if (read < 0 || static_cast<size_t>(read) > capacity)
        return fallback;
    // Taken as a C string, so the text ends at its first NUL.
    return buffer.data();
}

ssize_t ReadRaw(BNode& node, const char* name, void* record, size_t size)
{
    return node.ReadAttr(name, B_RAW_TYPE, 0, record, size);
}

status_t WriteRaw(BNode& node, const char* name, const void* record, size_t size)
{
    return WriteWhole(node, name, B_RAW_TYPE, record, size);
}

NumberedName::NumberedName(const char* stem, int32 number)
{
    // A number takes up to 11 characters, so a stem of up to 20 fits uncut in m_text.
    std::snprintf(m_text, sizeof m_text, "%s%" PRId32, stem, number);
}

float ReadFloat(BNode& node, const char* name, float fallback)
{
    float value;
    // Infinities pass; a NaN gives fallback.
    return ReadExactly(node, name, B_FLOAT_TYPE, &value) && !std::isnan(value) ? value : fallback;
}

status_t WriteFloat(BNode& node, const char* name, float value)
{
    return WriteWhole(node, name, B_FLOAT_TYPE, &value, sizeof value);
}

void CopyText(char* buffer, size_t capacity, const char* text)
{
    if (capacity == 0)
        return;
    // strnlen stops at capacity - 1, so a longer text is not scanned to its end.
    size_t length = strnlen(text, capacity - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

void ReportUnsaved(BNode& node, const char* name, status_t status)
{
    if (status != B_OK && node.InitCheck() == B_OK)
        std::fprintf(stderr, "[Raydock] RDPrefs : %s not saved: %s\n", name, status_text(status));
}

}
