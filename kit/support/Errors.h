#pragma once

// Status codes. B_OK is 0; every failure is negative. Failures reported by
// the operating system keep their errno inside the code (B_FROM_POSIX_ERROR),
// so no reason is lost on the way up, while the kit's own failures have
// codes of their own above the errno range.

#include <cerrno>
#include <cstdint>

using status_t = int32_t;

inline constexpr status_t B_POSIX_ERROR_BASE = -0x10000;

constexpr status_t B_FROM_POSIX_ERROR(int error) { return B_POSIX_ERROR_BASE - error; }

// The errno held in a status, or 0 when the status did not come from errno.
constexpr int B_TO_POSIX_ERROR(status_t status)
{
    return status < B_POSIX_ERROR_BASE ? B_POSIX_ERROR_BASE - status : 0;
}

enum : status_t {
    B_OK = 0,
    B_NO_ERROR = 0,
    B_ERROR = -1,

    // The kit's own failures.
    B_NO_INIT = -2,
    B_BAD_THREAD_ID = -3,
    B_BAD_THREAD_STATE = -4,
    B_BAD_TEAM_ID = -5,
    B_BAD_PORT_ID = -6,
    B_BAD_HANDLER = -7,
    B_NAME_NOT_FOUND = -8,
    B_BAD_INDEX = -9,
    B_BAD_TYPE = -10,
    B_MISMATCHED_VALUES = -11,
    B_NOT_A_MESSAGE = -12,
    B_DONT_DO_THAT = -13,
    B_BAD_DATA = -14,

    // Failures the operating system reports; aliases of errno values.
    B_NOT_ALLOWED = B_FROM_POSIX_ERROR(EPERM),
    B_ENTRY_NOT_FOUND = B_FROM_POSIX_ERROR(ENOENT),
    B_INTERRUPTED = B_FROM_POSIX_ERROR(EINTR),
    B_IO_ERROR = B_FROM_POSIX_ERROR(EIO),
    B_FILE_ERROR = B_FROM_POSIX_ERROR(EBADF),
    B_NO_MEMORY = B_FROM_POSIX_ERROR(ENOMEM),
    B_PERMISSION_DENIED = B_FROM_POSIX_ERROR(EACCES),
    B_BUSY = B_FROM_POSIX_ERROR(EBUSY),
    B_FILE_EXISTS = B_FROM_POSIX_ERROR(EEXIST),
    B_NOT_A_DIRECTORY = B_FROM_POSIX_ERROR(ENOTDIR),
    B_IS_A_DIRECTORY = B_FROM_POSIX_ERROR(EISDIR),
    B_BAD_VALUE = B_FROM_POSIX_ERROR(EINVAL),
    B_NAME_TOO_LONG = B_FROM_POSIX_ERROR(ENAMETOOLONG),
    B_BUFFER_OVERFLOW = B_FROM_POSIX_ERROR(ERANGE),
    B_NOT_SUPPORTED = B_FROM_POSIX_ERROR(EOPNOTSUPP),
    B_TIMED_OUT = B_FROM_POSIX_ERROR(ETIMEDOUT),
    B_WOULD_BLOCK = B_FROM_POSIX_ERROR(EAGAIN),
};

// A readable sentence for any status, such as "No such file or directory".
// The text is static or thread-local and stays valid until the next call on
// the same thread.
const char* status_text(status_t status);
