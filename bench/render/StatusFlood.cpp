// Stands in for POV-Ray in the console benchmark: writes its status line
// over and over to standard error, carriage return after carriage return,
// until it has written the number of megabytes its first argument names
// (100 unless told), then the line at 100 percent.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    long megabytes = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--megabytes=", 12) == 0)
            megabytes = std::atol(argv[i] + 12);
    }
    const long total = 1000000;
    long target = megabytes * 1000 * 1000;
    char buffer[65536];
    size_t used = 0;
    long written = 0;
    for (long pixels = 0; written < target; pixels = (pixels + 997) % total) {
        int length = std::snprintf(buffer + used, sizeof buffer - used, "Rendered %ld of %ld pixels (%ld%%)\r", pixels,
            total, pixels * 100 / total);
        used += static_cast<size_t>(length);
        if (used > sizeof buffer - 128) {
            if (write(STDERR_FILENO, buffer, used) < 0)
                return 1;
            written += static_cast<long>(used);
            used = 0;
        }
    }
    int length = std::snprintf(buffer + used, sizeof buffer - used, "Rendered %ld of %ld pixels (100%%)\n", total, total);
    used += static_cast<size_t>(length);
    return write(STDERR_FILENO, buffer, used) < 0 ? 1 : 0;
}
