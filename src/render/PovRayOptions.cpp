/*
 * Splits a line of options in one pass, gathering each word from bare bytes and quoted parts until
 * a blank ends it. Quoted parts are quoted anew by PovRayPathText, so the quotes in a word need
 * not be those typed.
 */
#include "render/PovRayOptions.h"

#include "render/PovRayText.h"

namespace {

bool IsBlank(unsigned char byte)
{
    return byte <= ' ' || byte == 0x7F;
}

}

std::vector<std::string> PovRayOptionWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    size_t at = 0;
    while (at < text.size()) {
        char byte = text[at];
        if (byte == '"' || byte == '\'') {
            size_t close = text.find(byte, at + 1);
            // For +HI"/my inc" this yields /my inc, which joins the +HI already gathered.
            std::string quoted = text.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
            // The quoted part holds no quote of its own kind, so it can
            // always be said to POV-Ray.
            word += PovRayPathText(quoted).value_or(quoted);
            inWord = true;
            at = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        if (IsBlank(static_cast<unsigned char>(byte))) {
            // A pair of quotes with nothing between them starts a word but adds no text, so alone
            // it gives no argument.
            if (inWord && !word.empty())
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += byte;
            inWord = true;
        }
        ++at;
    }
    if (inWord && !word.empty())
        words.push_back(word);
    return words;
}
