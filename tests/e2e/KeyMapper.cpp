// Gives every letter of a text that the X server's keyboard lacks a key of
// its own, as a keyboard that has those letters does (a German one has ü).
// xdotool types such a letter by binding it to a spare key for that one
// press and unbinding it at once; a client slow to read the new keyboard
// (the program under a sanitizer) reads it only after the unbinding, and
// the letter is lost. A key that stays bound is read whenever the client
// comes to it. Letters already on a key are left as they are. Exits 1
// without a text, 2 without a display, 3 when no spare key is left.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The text's code points outside ASCII, in order; what is not UTF-8 is
// passed over.
std::vector<uint32_t> LettersBeyondAscii(const std::string& text)
{
    std::vector<uint32_t> letters;
    for (size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size()) {
            ++at;
            continue;
        }
        uint32_t letter = length == 1 ? byte : byte & (0x7F >> length);
        for (int next = 1; next < length; ++next)
            letter = (letter << 6) | (static_cast<unsigned char>(text[at + next]) & 0x3F);
        if (letter >= 0x80)
            letters.push_back(letter);
        at += length;
    }
    return letters;
}

// The key symbol X gives the letter: Latin-1 letters are their own, the
// rest of Unicode is offset.
KeySym SymbolOf(uint32_t letter)
{
    return letter < 0x100 ? static_cast<KeySym>(letter) : static_cast<KeySym>(0x01000000 | letter);
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKey = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKey);
    auto spare = [&](int key) {
        for (int level = 0; level < perKey; ++level) {
            if (map[(key - first) * perKey + level] != NoSymbol)
                return false;
        }
        return true;
    };
    int status = 0;
    int key = last;
    for (uint32_t letter : LettersBeyondAscii(argv[1])) {
        KeySym symbol = SymbolOf(letter);
        if (XKeysymToKeycode(display, symbol) != 0)
            continue;
        while (key >= first && !spare(key))
            --key;
        if (key < first) {
            status = 3;
            break;
        }
        // The letter and its capital, as on a keyboard's key.
        KeySym lower = 0;
        KeySym upper = 0;
        XConvertCase(symbol, &lower, &upper);
        KeySym both[2] = { lower, upper };
        XChangeKeyboardMapping(display, key, 2, both, 1);
        map[(key - first) * perKey] = lower;
        XSync(display, False);
        --key;
    }
    XFree(map);
    XCloseDisplay(display);
    return status;
}
