#pragma once

// Where a person sees each control of a window drawn: a field's label text
// and its menu bar or entry, a check box's box and text, a button, a line
// of text as far as its words go. The frames the program gives its
// controls may overlap where nothing drawn does (a menu field's bar is
// only as wide as the item it shows), so overlaps are looked for between
// what is drawn.

#include <QRect>

#include <string>
#include <vector>

class BWindow;

namespace ui_testing {

struct DrawnControl {
    std::string name;  // the view's name
    QRect area;        // in the window's coordinates, clipped to its holders
};

// The shown controls of the window and what of each is drawn; read on the
// display thread.
std::vector<DrawnControl> DrawnControls(BWindow* window);

// Each pair of controls whose drawn areas overlap, "one / other": none when
// the layout is sound.
std::vector<std::string> Overlapping(const std::vector<DrawnControl>& controls);

// The controls of the view named holder (and below it) not drawn wholly
// inside it, none when all are: a panel that is cut off has some.
std::vector<std::string> CutOff(BWindow* window, const char* holder);

}
