// Test programs that show windows have them drawn by Qt, as the program's
// own start-up does. Linked in as an object, so this always runs first.
#include "kit/qt/QtBackend.h"

namespace {

[[maybe_unused]] const bool installed = (kit::qt::InstallDisplay(), true);

}
