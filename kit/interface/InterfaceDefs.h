#pragma once

#include "kit/interface/GraphicsDefs.h"

// How a view follows its parent when the parent changes size. One of the
// horizontal rules is combined with one of the vertical ones:
//   LEFT       keeps its distance to the parent's left edge and its width
//   RIGHT      keeps its distance to the parent's right edge and its width
//   LEFT_RIGHT keeps both distances: it grows with the parent
//   H_CENTER   keeps its distance to the parent's centre line and its width
// and the same for TOP, BOTTOM, TOP_BOTTOM and V_CENTER. A view with no rule
// on an axis behaves as LEFT (TOP).
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_LEFT = 0x0001,
    B_FOLLOW_RIGHT = 0x0002,
    B_FOLLOW_LEFT_RIGHT = 0x0003,
    B_FOLLOW_H_CENTER = 0x0004,
    B_FOLLOW_TOP = 0x0100,
    B_FOLLOW_BOTTOM = 0x0200,
    B_FOLLOW_TOP_BOTTOM = 0x0300,
    B_FOLLOW_V_CENTER = 0x0400,
    B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

// View flags.
enum : uint32 {
    B_WILL_DRAW = 0x02000000,
    B_PULSE_NEEDED = 0x04000000,
    B_NAVIGABLE_JUMP = 0x08000000,
    B_FRAME_EVENTS = 0x10000000,
    B_NAVIGABLE = 0x20000000,
    B_FULL_UPDATE_ON_RESIZE = 0x40000000,
};

enum alignment {
    B_ALIGN_LEFT,
    B_ALIGN_RIGHT,
    B_ALIGN_CENTER,
};

enum border_style {
    B_PLAIN_BORDER,
    B_FANCY_BORDER,
    B_NO_BORDER,
};

enum window_type {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
};

// Window flags.
enum : uint32 {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_NOT_H_RESIZABLE = 0x00000200,
    B_NOT_V_RESIZABLE = 0x00000400,
    B_NOT_RESIZABLE = B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE,
    B_AVOID_FOCUS = 0x00002000,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
};

// Keys that stand for no character of their own.
enum : char {
    B_ENTER = 0x0a,
    B_ESCAPE = 0x1b,
};

inline constexpr uint32 B_CURRENT_WORKSPACE = 0;
inline constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

// View bitmap options.
enum : uint32 {
    B_TILE_BITMAP_X = 0x00000001,
    B_TILE_BITMAP_Y = 0x00000002,
    B_TILE_BITMAP = 0x00000003,
};

enum color_which {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_PANEL_TEXT_COLOR = 10,
    B_DOCUMENT_BACKGROUND_COLOR = 11,
    B_CONTROL_TEXT_COLOR = 14,
};

// The user's colour for a part of the interface.
rgb_color ui_color(color_which which);

// The system beep.
status_t beep();
