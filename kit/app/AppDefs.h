#pragma once

#include "kit/support/SupportDefs.h"

// The platform's own message codes.
enum : uint32 {
    B_ABOUT_REQUESTED = '_ABR',
    B_ARGV_RECEIVED = '_ARG',
    B_QUIT_REQUESTED = '_QRQ',
    B_READY_TO_RUN = '_RTR',
    B_REFS_RECEIVED = '_RRC',
    B_MOUSE_WHEEL_CHANGED = '_MWC',
    B_KEY_DOWN = '_KYD',
    B_MOUSE_DOWN = '_MDN',
    B_MOUSE_UP = '_MUP',
    B_WINDOW_ACTIVATED = '_ACT',
    B_WINDOW_MOVED = '_WMV',
    B_WINDOW_RESIZED = '_WRS',
    B_SIMPLE_DATA = 'DATA',
    B_MESSAGE_NOT_UNDERSTOOD = '_MNU',
};

// The application's launch flags, as its resources declare them.
enum : uint32 {
    B_SINGLE_LAUNCH = 0x0,
    B_MULTIPLE_LAUNCH = 0x1,
    B_EXCLUSIVE_LAUNCH = 0x2,
};
