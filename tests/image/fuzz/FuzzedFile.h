#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The fuzzer's bytes as a file, which is how the image readers meet outside
// input: written again for every input, at one path in a folder of the
// fuzzer's own, which goes when the fuzzer ends.
class FuzzedFile {
public:
    explicit FuzzedFile(const char* leaf);
    ~FuzzedFile();
    FuzzedFile(const FuzzedFile&) = delete;
    FuzzedFile& operator=(const FuzzedFile&) = delete;

    // The file's path, holding exactly these bytes.
    const std::string& Write(const uint8_t* data, size_t size);
    // Another path in the same folder.
    std::string Beside(const char* leaf) const { return m_folder + "/" + leaf; }

private:
    std::string m_folder;
    std::string m_path;
};
