/*
 * Each instance makes a temporary folder, rewrites one file in it for every input and removes the
 * folder at the end; a failed setup or write aborts.
 */
#include "FuzzedFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

FuzzedFile::FuzzedFile(const char* leaf)
{
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/scenecaster-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_folder = pattern;
    m_path = m_folder + "/" + leaf;
}

FuzzedFile::~FuzzedFile()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

const std::string& FuzzedFile::Write(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(m_path.c_str(), "wb");
    // An empty input skips fwrite, and fclose is checked because buffered bytes may fail to be
    // written only there.
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(m_path.c_str());
        std::abort();
    }
    return m_path;
}
