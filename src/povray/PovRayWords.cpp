/*
 * Splits option text into words in one pass, keeping each word both unquoted, to be read as an
 * option, and as typed, to be handed on when that reading yields no argument.
 */
#include "povray/PovRayWords.h"

#include "povray/PovRayOption.h"
#include "povray/PovRayText.h"

namespace {

// Takes the byte unsigned: in a signed char the bytes of a UTF-8 letter are negative and would
// count as blanks.
bool IsBlank(unsigned char byte)
{
    return byte <= ' ' || byte == 0x7F;
}

}

std::vector<PovRayWord> SplitPovRayWords(const std::string& text)
{
    std::vector<PovRayWord> words;
    PovRayWord word;
    size_t at = 0;
    auto endWord = [&] {
        // A word of nothing but quotes ("") is no word.
        if (!word.text.empty())
            words.push_back(word);
        word = PovRayWord();
    };
    while (at < text.size()) {
        char byte = text[at];
        if (byte == '"' || byte == '\'') {
            // Only the same kind of quote closes the part, so "it's" keeps its apostrophe.
            size_t close = text.find(byte, at + 1);
            size_t end = close == std::string::npos ? text.size() : close;
            // No argument can hold a zero byte: it would end there.
            std::string inside = text.substr(at + 1, end - at - 1);
            std::erase(inside, '\0');
            word.text += inside;
            word.typed += byte + inside + (close == std::string::npos ? "" : std::string(1, byte));
            // The word stays open past the closing quote: a"b c"d gives the one text ab cd.
            at = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        if (IsBlank(static_cast<unsigned char>(byte))) {
            endWord();
        } else {
            word.text += byte;
            word.typed += byte;
        }
        ++at;
    }
    // No blank need follow the last word, so it is ended here.
    endWord();
    return words;
}

std::vector<std::string> PovRayOptionWords(const std::string& text)
{
    std::vector<std::string> arguments;
    for (const PovRayWord& word : SplitPovRayWords(text)) {
        PovRayOption option = ReadPovRayOption(word.text);
        std::optional<std::string> argument = option.Refused() ? std::nullopt : option.Argument();
        arguments.push_back(argument.value_or(word.typed));
    }
    return arguments;
}
