#pragma once

#include "TestFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace settings_testing {

using Bytes = std::vector<uint8_t>;

// A test's own settings and home folders: XDG_CONFIG_HOME and HOME point
// into a fresh temporary folder for the object's life, so no test reads or
// writes the settings of the person running it.
class SettingsFolder {
public:
    explicit SettingsFolder(const char* under = nullptr);
    ~SettingsFolder();
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    const std::string& Root() const { return root.Path(); }
    std::string ConfigFolder() const { return root / "config"; }
    std::string HomeFolder() const { return root / "home"; }
    std::string SettingsFile() const { return ConfigFolder() + "/RaydockPrefs"; }

    // Points XDG_CONFIG_HOME somewhere else for the rest of the object's life.
    void UseConfigFolder(const std::string& folder);

    // The settings file's extended attribute "user.<name>", straight from
    // the system, past the kit; nothing when it is missing.
    std::optional<Bytes> Attribute(const std::string& name) const;
    // Sets "user.<name>" with the system's own call. A value too large for
    // the file system's attribute space (ext4 gives a file one block for all
    // of them) goes through the kit instead, which keeps it in its store
    // beside the file, as it would for the program. False when both failed.
    bool SetAttribute(const std::string& name, const Bytes& value) const;
    // Removes the settings file and what the kit keeps beside it.
    void RemoveSettingsFile() const;
    // The names of every attribute of the file, without the "user." prefix.
    std::vector<std::string> AttributeNames() const;

private:
    testing_support::TemporaryFolder root;
    std::optional<std::string> savedConfig;
    std::optional<std::string> savedHome;
};

// The bytes an int32 is stored as on this machine (little-endian).
Bytes Int32Bytes(int32_t value);
// A text with its terminating NUL.
Bytes TextBytes(const std::string& text);
// The bytes a float is stored as on this machine.
Bytes FloatBytes(float value);
// A size record: int32 width, then int32 height.
Bytes SizeBytes(int32_t width, int32_t height);
// The int32 held in bytes, or nothing when there are not exactly four.
std::optional<int32_t> Int32Of(const std::optional<Bytes>& bytes);
// The text before the final NUL, or nothing when the bytes do not end in one.
std::optional<std::string> TextOf(const std::optional<Bytes>& bytes);

// Everything a piece of code wrote to standard output or standard error.
struct Output {
    std::string out;
    std::string err;
};
Output Captured(const std::function<void()>& action);

}
