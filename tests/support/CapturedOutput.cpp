/*
 * Captures what reaches descriptors 1 and 2 while an action runs, by pointing them at temporary
 * files. Because the descriptors themselves are swapped, output from child processes is caught
 * along with the stdio streams. Captured reads both files back before the two Redirected objects
 * restore the descriptors, also when the action throws.
 */
#include "CapturedOutput.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

namespace {

// Points one of the standard descriptors at a file of its own for the
// object's life, then puts it back.
class Redirected {
public:
    Redirected(FILE* redirected, int itsDescriptor)
        : stream(redirected)
        , descriptor(itsDescriptor)
        , file(std::tmpfile())
    {
        // Text buffered earlier still belongs to the old target; without this flush it would land
        // in the capture.
        std::fflush(stream);
        saved = dup(descriptor);
        if (file == nullptr || saved < 0 || dup2(fileno(file), descriptor) < 0)
            throw std::runtime_error("cannot redirect a standard descriptor");
    }

    ~Redirected()
    {
        std::fflush(stream);
        dup2(saved, descriptor);
        close(saved);
        std::fclose(file);
    }

    std::string Text()
    {
        std::fflush(stream);
        std::string text;
        // The redirected descriptor shares this file's offset, so rewinding moves the writers'
        // position too; reading to the end puts it back.
        std::rewind(file);
        char chunk[4096];
        size_t count;
        while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            text.append(chunk, count);
        return text;
    }

    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

private:
    FILE* stream;
    int descriptor;
    FILE* file;
    int saved = -1;
};

}

Output Captured(const std::function<void()>& action)
{
    Redirected out(stdout, STDOUT_FILENO);
    Redirected err(stderr, STDERR_FILENO);
    action();
    return { out.Text(), err.Text() };
}

std::string ProgramErrors(const std::string& err)
{
    std::string kept;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        // The line keeps its newline, so "a\nb" is taken as "a\n" and then "b".
        end = end == std::string::npos ? err.size() : end + 1;
        std::string line = err.substr(start, end - start);
        if (line.rfind("This plugin does not support ", 0) != 0)
            kept += line;
        start = end;
    }
    return kept;
}

}
