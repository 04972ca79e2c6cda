/*
 * Builds absolute paths as text and takes them apart again. SetTo joins the optional leaf, makes
 * the result absolute and, if asked, passes it through Normalized; only that last step looks at
 * the entries on disk. A held path therefore starts with a slash and, apart from the root, does
 * not end in one, which Leaf and GetParent depend on. The text counts only while m_status is B_OK.
 */
#include "kit/storage/Path.h"

#include "kit/kernel/System.h"
#include "kit/storage/Entry.h"

#include <vector>

namespace {

// Makes the text absolute and drops trailing slashes; empty on failure.
std::string Absolute(const std::string& text)
{
    // The text must not be empty, since front() is read at once; SetTo rejects empty text
    // beforehand.
    std::string absolute = text;
    if (absolute.front() != '/') {
        auto folder = kit::sys::getcwd();
        if (!folder.Ok())
            return {};
        // In the root folder no slash is added, so "a" becomes "/a" and not "//a".
        absolute = folder.value + (folder.value == "/" ? "" : "/") + absolute;
    }
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

// Resolves ".", ".." and repeated slashes by the text alone.
std::string Lexical(const std::string& absolute)
{
    // Parts work as a stack that ".." pops, and at the root ".." has nothing to pop:
    // "/a/./b//../c" gives "/a/c", "/../x" gives "/x".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t slash = absolute.find('/', start);
        if (slash == std::string::npos)
            slash = absolute.size();
        std::string part = absolute.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

// Resolves links too, as far as the path exists: the existing front of the
// path goes through realpath, the rest is appended as it stands.
std::string Normalized(const std::string& absolute)
{
    // The dots go before links are looked at, so "/link/../x" becomes "/x" wherever the link
    // points.
    std::string lexical = Lexical(absolute);
    std::string tail;
    std::string head = lexical;
    // Each failed round moves one component from head to tail. If only "/a" exists, "/a/b/c" is
    // tried as "/a/b" with tail "/c", then as "/a" with tail "/b/c". The final Lexical removes the
    // double slash that arises when head resolves to "/".
    for (;;) {
        auto resolved = kit::sys::realpath(head.c_str());
        if (resolved.Ok())
            return Lexical(resolved.value + tail);
        size_t slash = head.rfind('/');
        if (slash == std::string::npos || head == "/")
            return lexical;
        tail = head.substr(slash) + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
}

}

BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
    SetTo(path, leaf, normalize);
}

BPath::BPath(const BPath& parent, const char* leaf, bool normalize)
{
    SetTo(parent.Path(), leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
    SetTo(ref);
}

BPath::BPath(const BEntry* entry)
{
    if (entry)
        entry->GetPath(this);
}

status_t BPath::SetTo(const char* text, const char* leaf, bool normalize)
{
    Unset();
    if (text == nullptr || text[0] == '\0')
        return m_status = B_BAD_VALUE;
    std::string whole = text;
    if (leaf != nullptr) {
        // A leaf must be relative, though it may have several components. An empty one adds just a
        // slash, which Absolute drops again.
        if (leaf[0] == '/')
            return m_status = B_BAD_VALUE;
        whole += "/";
        whole += leaf;
    }
    whole = Absolute(whole);
    if (whole.empty())
        return m_status = B_ENTRY_NOT_FOUND;
    m_path = normalize ? Normalized(whole) : whole;
    return m_status = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
    Unset();
    if (ref == nullptr)
        return m_status = B_BAD_VALUE;
    // Traversal is off, so a ref to a link gives the link's own path. GetPath fills this object
    // and its result becomes the status.
    BEntry entry(ref, false);
    return m_status = entry.GetPath(this);
}

void BPath::Unset()
{
    m_path.clear();
    m_status = B_NO_INIT;
}

status_t BPath::InitCheck() const
{
    return m_status;
}

const char* BPath::Path() const
{
    return m_status == B_OK ? m_path.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
    if (m_status != B_OK)
        return nullptr;
    // For "/" this points at the closing NUL, giving the empty leaf. The pointer leads into m_path
    // and lasts only until the path changes.
    return m_path.c_str() + m_path.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (m_status != B_OK) {
        parent->Unset();
        return B_NO_INIT;
    }
    if (m_path == "/") {
        parent->Unset();
        return B_ENTRY_NOT_FOUND;
    }
    // The folder is built in a separate string before parent is written, as parent may be this
    // object.
    size_t slash = m_path.rfind('/');
    std::string folder = slash == 0 ? "/" : m_path.substr(0, slash);
    // Repeated slashes before the leaf belong to no component.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    parent->m_path = folder;
    parent->m_status = B_OK;
    return B_OK;
}

bool BPath::operator==(const BPath& other) const
{
    // Text is compared, not entries: "/a/./b" and "/a/b" differ unless normalised. Two objects
    // without a path are equal if their status is the same.
    return m_status == other.m_status && m_path == other.m_path;
}
