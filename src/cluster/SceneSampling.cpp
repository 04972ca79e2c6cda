/*
 * Looks for a few telling words in a scene and its includes without parsing the scene language.
 * UsesRandomSampling keeps a list of files still to read and a set of those seen; Scan goes
 * through each file's text and hands include names back through a callback, which adds to the
 * list. The first word found ends the search. A file that cannot be read counts as empty, so it
 * adds nothing to the answer.
 */
#include "cluster/SceneSampling.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace SceneSampling {

namespace {

// More than any scene a user writes; a file beyond it is looked at no
// further, as are includes beyond these counts.
constexpr size_t MostBytes = 16u << 20;
constexpr size_t MostFiles = 64;

bool WordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whole words are compared, with case: crand matches, crand2 and Crand do not.
bool RandomWord(const std::string& word)
{
    return word == "radiosity" || word == "jitter" || word == "crand" || word == "subsurface";
}

// Reads the text a word at a time, past comments and strings; the strings
// that follow #include are handed to include.
template<typename Include>
bool Scan(const std::string& text, Include include)
{
    std::string word;
    bool afterInclude = false;
    size_t at = 0;
    // Closes the word that ends just before at. For "#include" at the start of the text, at is 8
    // and the word 7 long, so text[0] is checked for the '#'. An empty word leaves afterInclude as
    // it was, which lets blanks and comments stand between #include and its string.
    auto endWord = [&]() {
        bool found = RandomWord(word);
        if (!word.empty())
            afterInclude = word == "include" && at > word.size() && text[at - word.size() - 1] == '#';
        word.clear();
        return found;
    };
    while (at < text.size()) {
        char c = text[at];
        if (WordCharacter(c)) {
            word += c;
            ++at;
            continue;
        }
        if (endWord())
            return true;
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            // The line end itself is left for the next round, which passes it as a blank.
            size_t end = text.find('\n', at);
            at = end == std::string::npos ? text.size() : end;
        } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            // POV-Ray's block comments nest.
            int depth = 0;
            do {
                if (text.compare(at, 2, "/*") == 0) {
                    ++depth;
                    at += 2;
                } else if (text.compare(at, 2, "*/") == 0) {
                    --depth;
                    at += 2;
                } else {
                    ++at;
                }
            } while (depth > 0 && at < text.size());
        } else if (c == '"') {
            size_t end = at + 1;
            while (end < text.size() && text[end] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string.
                if (text[end] == '\\' && end + 1 < text.size())
                    ++end;
                ++end;
            }
            if (afterInclude && include(text.substr(at + 1, std::min(end, text.size()) - at - 1)))
                return true;
            afterInclude = false;
            at = end + 1;
        } else {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                afterInclude = false;
            ++at;
        }
    }
    // A word that reaches the end of the text has met no character to close it, so it is checked
    // here.
    return endWord();
}

std::string ReadSome(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string text(MostBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

}

bool TextUsesRandomSampling(const std::string& text)
{
    return Scan(text, [](const std::string&) { return false; });
}

bool UsesRandomSampling(const std::string& scenePath)
{
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::path(scenePath).parent_path(), error);
    if (error)
        return false;
    std::set<fs::path> seen;
    std::vector<fs::path> pending = { fs::path(scenePath) };
    while (!pending.empty() && seen.size() < MostFiles) {
        fs::path file = pending.back();
        pending.pop_back();
        fs::path real = fs::weakly_canonical(file, error);
        // Real paths are compared, so a file reached by two names is read once and includes that
        // form a circle come to an end.
        if (error || !seen.insert(real).second)
            continue;
        bool found = Scan(ReadSome(real), [&](const std::string& name) {
            // Only the user's own includes, beside the scene or below it.
            fs::path included = fs::weakly_canonical(folder / name, error);
            if (error)
                return false;
            // The paths are compared part by part, after ".." and links are resolved: for the
            // folder /a/scene, /a/scene/x.inc is inside and /a/scenes/x.inc is not, though the
            // plain text of its path begins the same.
            auto [end, inside] = std::mismatch(folder.begin(), folder.end(), included.begin(), included.end());
            if (end == folder.end() && fs::is_regular_file(included, error))
                pending.push_back(included);
            // False keeps Scan going: an include is only queued here, and its text is read in a
            // later round.
            return false;
        });
        if (found)
            return true;
    }
    return false;
}

}
