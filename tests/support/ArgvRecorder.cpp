// A stand-in for a program the kit starts: it records exactly what it was
// given and exits as told, so tests can see a command line byte for byte.
//
//   RECORDER_OUT     file to write: the working folder, then each argument,
//                    each ended by a NUL byte
//   RECORDER_EACH    a folder to write the same into as well, a file for each
//                    run named after its process, for runs that overlap
//   RECORDER_STATUS  exit status (default 0)
//   RECORDER_SLEEP   seconds to sleep before exiting
//   RECORDER_STDOUT  text to write to standard output, before
//   RECORDER_STDERR  the text to write to standard error
//   RECORDER_FILE    a file to create in the working folder with the text
//                    of RECORDER_FILE_TEXT, or with every byte of the file
//                    RECORDER_FILE_FROM names (any bytes, any size); "+GF"
//                    stands for the file the +GF argument names, which is
//                    where POV-Ray writes its fatal-error text
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void CopyInto(FILE* file, const char* from)
{
    FILE* source = std::fopen(from, "rb");
    if (source == nullptr)
        return;
    char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, source)) > 0)
        std::fwrite(chunk, 1, count, file);
    std::fclose(source);
}

void Record(const std::string& out, int argc, char** argv)
{
    if (FILE* file = std::fopen(out.c_str(), "wb")) {
        char folder[4096] = "";
        if (getcwd(folder, sizeof folder) == nullptr)
            std::strcpy(folder, "?");
        std::fwrite(folder, 1, std::strlen(folder) + 1, file);
        for (int i = 0; i < argc; ++i)
            std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
        std::fclose(file);
    }
}

}

int main(int argc, char** argv)
{
    if (const char* out = std::getenv("RECORDER_OUT"))
        Record(out, argc, argv);
    if (const char* each = std::getenv("RECORDER_EACH"))
        Record(std::string(each) + "/" + std::to_string(getpid()), argc, argv);
    if (const char* text = std::getenv("RECORDER_STDOUT")) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
    if (const char* text = std::getenv("RECORDER_STDERR"))
        std::fputs(text, stderr);
    if (const char* name = std::getenv("RECORDER_FILE")) {
        if (std::strcmp(name, "+GF") == 0) {
            for (int i = 1; i < argc; ++i)
                if (std::strncmp(argv[i], "+GF", 3) == 0)
                    name = argv[i] + 3;
        }
        if (FILE* file = std::fopen(name, "wb")) {
            const char* text = std::getenv("RECORDER_FILE_TEXT");
            if (text)
                std::fputs(text, file);
            if (const char* from = std::getenv("RECORDER_FILE_FROM"))
                CopyInto(file, from);
            std::fclose(file);
        }
    }
    if (const char* seconds = std::getenv("RECORDER_SLEEP"))
        sleep(static_cast<unsigned>(std::atoi(seconds)));
    const char* status = std::getenv("RECORDER_STATUS");
    return status ? std::atoi(status) : 0;
}
