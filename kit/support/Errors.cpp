/*
 * Turns a status into readable text in two steps: the kit's own codes have fixed sentences here,
 * and a status carrying an errno is worded by the system.
 */
#include "kit/support/Errors.h"

#include <cstring>

const char* status_text(status_t status)
{
    switch (status) {
    case B_OK: return "No error";
    case B_ERROR: return "General error";
    case B_NO_INIT: return "Not initialized";
    case B_BAD_THREAD_ID: return "No such thread";
    case B_BAD_THREAD_STATE: return "Thread is in the wrong state";
    case B_BAD_TEAM_ID: return "No such team";
    case B_BAD_PORT_ID: return "The receiver is gone";
    case B_BAD_HANDLER: return "No such handler";
    case B_NAME_NOT_FOUND: return "Name not found";
    case B_BAD_INDEX: return "Index out of range";
    case B_BAD_TYPE: return "Wrong type";
    case B_MISMATCHED_VALUES: return "Mismatched values";
    case B_NOT_A_MESSAGE: return "Not a message";
    case B_DONT_DO_THAT: return "Operation not allowed here";
    case B_BAD_DATA: return "Bad data";
    default: break;
    }
    // ENOENT, 2 on Linux, is held as -65538 and comes back as 2. A code without an errno, such as
    // -50 or a positive number, gives 0 and falls through to the last line.
    if (int error = B_TO_POSIX_ERROR(status)) {
        // One buffer per thread, so threads cannot overwrite each other's text.
        thread_local char text[128];
        // strerror_r in its GNU form may return a static string instead of
        // filling the buffer; use whichever it hands back.
        return strerror_r(error, text, sizeof text);
    }
    return "Unknown error";
}
