/*
 * Gives a settings test its own XDG_CONFIG_HOME and HOME, and lets it read and write the settings
 * file's attributes as raw bytes. The constructor saves both variables before redirecting them and
 * the destructor puts them back; since the environment belongs to the whole process, two such
 * objects must be nested, not interleaved. The free functions turn values into attribute bytes and
 * back, with an empty optional standing for bytes that are missing or of the wrong shape.
 */
#include "SettingsFolder.h"

#include "kit/storage/AttributeStore.h"
#include "kit/storage/Node.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace settings_testing {

namespace {

// Copies the value, because a later setenv may invalidate the pointer getenv returned. An unset
// variable stays distinct from an empty one.
std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

}

SettingsFolder::SettingsFolder(const char* under)
    : root(under)
    , savedConfig(Environment("XDG_CONFIG_HOME"))
    , savedHome(Environment("HOME"))
{
    // Only the home folder is made. The config folder stays missing, so a test can tell whether
    // the code under test created it.
    mkdir(HomeFolder().c_str(), 0700);
    setenv("XDG_CONFIG_HOME", ConfigFolder().c_str(), 1);
    setenv("HOME", HomeFolder().c_str(), 1);
}

SettingsFolder::~SettingsFolder()
{
    // The body runs before the members are destroyed, so the variables stop pointing into the
    // temporary folder before root goes away.
    Restore("XDG_CONFIG_HOME", savedConfig);
    Restore("HOME", savedHome);
}

void SettingsFolder::UseConfigFolder(const std::string& folder)
{
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
}

std::optional<Bytes> SettingsFolder::Attribute(const std::string& name) const
{
    std::string key = "user." + name;
    // A zero size asks only for the length. An attribute that exists but is empty gives empty
    // Bytes, not nullopt.
    ssize_t size = getxattr(SettingsFile().c_str(), key.c_str(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    Bytes bytes(static_cast<size_t>(size));
    size = getxattr(SettingsFile().c_str(), key.c_str(), bytes.data(), bytes.size());
    if (size < 0)
        return std::nullopt;
    bytes.resize(static_cast<size_t>(size));
    return bytes;
}

bool SettingsFolder::SetAttribute(const std::string& name, const Bytes& value) const
{
    std::string key = "user." + name;
    if (setxattr(SettingsFile().c_str(), key.c_str(), value.data(), value.size(), 0) == 0)
        return true;
    // Only a lack of room leads to the kit; other errors, such as a missing file, are reported as
    // failure.
    if (errno != ENOSPC && errno != E2BIG)
        return false;
    BNode node(SettingsFile().c_str());
    return node.WriteAttr(name.c_str(), B_RAW_TYPE, 0, value.data(), value.size())
        == static_cast<ssize_t>(value.size());
}

void SettingsFolder::RemoveSettingsFile() const
{
    std::remove(SettingsFile().c_str());
    std::remove(kit::AttributeStore::FallbackPath(SettingsFile()).c_str());
}

std::vector<std::string> SettingsFolder::AttributeNames() const
{
    std::vector<std::string> names;
    ssize_t size = listxattr(SettingsFile().c_str(), nullptr, 0);
    if (size <= 0)
        return names;
    std::vector<char> list(static_cast<size_t>(size));
    size = listxattr(SettingsFile().c_str(), list.data(), list.size());
    // Names are packed end to end, each with its NUL: after "user.xpos" at 0 the next starts at
    // 10. A failed second call leaves size at -1, so the loop does not run.
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(list.data() + at)) + 1) {
        std::string name = list.data() + at;
        if (name.rfind("user.", 0) == 0)
            names.push_back(name.substr(5));
    }
    return names;
}

Bytes Int32Bytes(int32_t value)
{
    // Shifting unsigned bits avoids trouble with negative values. 640 is 0x280 and becomes 80 02
    // 00 00.
    uint32_t bits = static_cast<uint32_t>(value);
    return { static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
        static_cast<uint8_t>(bits >> 24) };
}

Bytes FloatBytes(float value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

Bytes SizeBytes(int32_t width, int32_t height)
{
    Bytes bytes = Int32Bytes(width);
    Bytes second = Int32Bytes(height);
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

Bytes TextBytes(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::optional<int32_t> Int32Of(const std::optional<Bytes>& bytes)
{
    if (!bytes || bytes->size() != 4)
        return std::nullopt;
    // Starts from the highest byte, so 80 02 00 00 gives 640 again.
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | (*bytes)[static_cast<size_t>(i)];
    return static_cast<int32_t>(bits);
}

std::optional<std::string> TextOf(const std::optional<Bytes>& bytes)
{
    if (!bytes || bytes->empty() || bytes->back() != 0)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end() - 1);
}

Output Captured(const std::function<void()>& action)
{
    // GoogleTest allows one capture per stream at a time, so calls to Captured must not be nested.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    Output output;
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    return output;
}

}
