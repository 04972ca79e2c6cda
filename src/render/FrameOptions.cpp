/*
 * Cuts each argument after the program into tokens, then folds the signed ones into a single
 * FrameOptions that starts from its defaults. Fields are overwritten in order, so a later switch
 * wins, while subset and iniWords stay set once raised. A number that cannot be read leaves the
 * earlier value in place.
 */
#include "render/FrameOptions.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace {

// The switches and words of one argument as POV-Ray's option text: blanks
// part them, except inside quotes, and ";" or "#" start a comment.
std::vector<std::string> Tokens(const std::string& argument)
{
    std::vector<std::string> tokens;
    std::string token;
    char quote = 0;
    for (char c : argument) {
        if (quote != 0) {
            token += c;
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            // The quotes stay in the token, and a quote left open takes in the rest of the
            // argument, ";" and "#" included.
            quote = c;
            token += c;
        } else if (c == ';' || c == '#') {
            break;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty())
                tokens.push_back(std::move(token));
            // A moved-from string has no promised content, so it is emptied before the next token.
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

// Whether the switch's name (after its sign) starts with name, in any case.
bool Names(std::string_view body, std::string_view name)
{
    if (body.size() < name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Only body is raised to capitals, so name must be given in capitals.
        if (std::toupper(static_cast<unsigned char>(body[i])) != name[i])
            return false;
    }
    return true;
}

// The whole rest of the switch as a number; false when it is none.
bool NumberAfter(std::string_view body, size_t skip, int32* value)
{
    std::string_view text = body.substr(skip);
    // from_chars accepts a minus sign but not a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    // "10x" stops at the x and is refused, though *value is already 10: use it only on true.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool StartsWithDigit(std::string_view body, size_t skip)
{
    return body.size() > skip && std::isdigit(static_cast<unsigned char>(body[skip]));
}

void ReadSwitch(const std::string& token, FrameOptions& options, bool& firstGiven, bool& lastGiven)
{
    bool on = token.front() == '+';
    std::string_view body = std::string_view(token).substr(1);
    int32 number = 0;
    if (Names(body, "SF") || Names(body, "EF")) {
        options.subset = true;
    } else if (Names(body, "KFI")) {
        if (NumberAfter(body, 3, &number)) {
            options.firstFrame = number;
            firstGiven = true;
        }
    } else if (Names(body, "KFF")) {
        if (NumberAfter(body, 3, &number)) {
            options.lastFrame = number;
            lastGiven = true;
        }
    } else if (Names(body, "WT")) {
        if (NumberAfter(body, 2, &number) && number >= 0)
            options.threads = number;
    } else if (Names(body, "W") && StartsWithDigit(body, 1)) {
        if (NumberAfter(body, 1, &number) && number > 0)
            options.width = number;
    } else if (Names(body, "H") && StartsWithDigit(body, 1)) {
        if (NumberAfter(body, 1, &number) && number > 0)
            options.height = number;
    } else if (Names(body, "D")) {
        // "+D", or "+D" with a display type after it.
        options.display = on;
    }
}

}

FrameOptions ReadFrameOptionsCrudely(const std::vector<std::string>& arguments)
{
    FrameOptions options;
    bool firstGiven = false;
    bool lastGiven = false;
    for (size_t index = 1; index < arguments.size(); ++index) {
        for (const std::string& token : Tokens(arguments[index])) {
            // A lone "+" or "-" is too short for a switch and counts as an INI word.
            if (token.size() >= 2 && (token.front() == '+' || token.front() == '-'))
                ReadSwitch(token, options, firstGiven, lastGiven);
            else
                options.iniWords = true;
        }
    }
    // With only one end given, firstFrame or lastFrame may have changed, yet this stays false.
    options.animation = firstGiven && lastGiven;
    return options;
}
