#pragma once

#include "kit/support/SupportDefs.h"

#include <cstddef>
#include <string>

class BNode;

// How the settings file keeps each kind of value in a node attribute, and
// how a value of any length and any bytes is taken back. Each writer gives
// B_OK once the whole value is kept, or why it is not. The file is outside
// input: every read is bounded by the caller's buffer, whatever the kit or
// the file system hands back.
namespace PrefsAttributes {

// An int32 in the machine's byte order, type 'LONG'. Anything but exactly
// four bytes (missing, shorter, longer, unreadable) gives fallback.
int32 ReadNumber(BNode& node, const char* name, int32 fallback);
status_t WriteNumber(BNode& node, const char* name, int32 value);

// A NUL-terminated text, type 'CSTR'. Reads at most capacity bytes and ends
// the text after the bytes read, within capacity - 1 characters, so a text
// without its NUL is still ended. Returns the read's result: the byte count,
// or a negative status, in which case buffer holds the empty text.
ssize_t ReadText(BNode& node, const char* name, char* buffer, size_t capacity);
// Writes the text with its NUL.
status_t WriteText(BNode& node, const char* name, const char* text);
// A text of at most capacity bytes, or fallback: a text that filled the
// whole buffer may have been cut, and a cut folder or name is another one,
// so only a text that fits whole counts.
std::string ReadWholeText(BNode& node, const char* name, size_t capacity, const std::string& fallback);

// Raw bytes, type 'RAWT'. Reads at most size bytes over record; the bytes
// that the attribute does not cover keep what record held.
ssize_t ReadRaw(BNode& node, const char* name, void* record, size_t size);
status_t WriteRaw(BNode& node, const char* name, const void* record, size_t size);

// The name of a numbered attribute, stem then number in decimal ("prev3").
class NumberedName {
public:
    NumberedName(const char* stem, int32 number);
    const char* Text() const { return m_text; }

private:
    char m_text[32];
};

// Copies text into a buffer of capacity bytes, cut to capacity - 1
// characters, always ended.
void CopyText(char* buffer, size_t capacity, const char* text);

// A float in the machine's byte order, type 'FLOT'. Anything but exactly
// four bytes gives fallback; so does a value that is no number.
float ReadFloat(BNode& node, const char* name, float fallback);
status_t WriteFloat(BNode& node, const char* name, float value);

// A value the opened file did not take is said on standard error, with the
// reason; the run goes on, as it does when the file cannot be opened at all
// (which is said once, when it is opened).
void ReportUnsaved(BNode& node, const char* name, status_t status);

}
