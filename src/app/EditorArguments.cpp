/*
 * Looks the program up in a table of editors and builds its arguments in one of three syntaxes.
 * The name must match exactly, without a folder. An unknown program or an empty file name gives
 * nothing at all, so the caller has to open the file some other way.
 */
#include "app/EditorArguments.h"

namespace {

enum class LineSyntax {
    Plus,        // +N file
    LineOption,  // --line N file
    GoTo,        // -g file:N
};

struct Editor {
    const char* program;
    LineSyntax syntax;
};

// A new editor needs only a row here, unless it takes the line in a syntax the enum does not have.
constexpr Editor KnownEditors[] = {
    { "gedit", LineSyntax::Plus },
    { "gnome-text-editor", LineSyntax::Plus },
    { "kate", LineSyntax::LineOption },
    { "kwrite", LineSyntax::LineOption },
    { "mousepad", LineSyntax::LineOption },
    { "geany", LineSyntax::Plus },
    { "pluma", LineSyntax::Plus },
    { "xed", LineSyntax::Plus },
    { "code", LineSyntax::GoTo },
    { "codium", LineSyntax::GoTo },
    { "gvim", LineSyntax::Plus },
    { "emacs", LineSyntax::Plus },
};

}

std::optional<std::vector<std::string>> EditorArguments(const std::string& program, const std::string& file,
    int32 line)
{
    const Editor* editor = nullptr;
    for (const Editor& known : KnownEditors) {
        if (program == known.program)
            editor = &known;
    }
    if (editor == nullptr || file.empty())
        return std::nullopt;
    // A path that starts like an option would be read as one.
    std::string path = file.front() == '-' || file.front() == '+' ? "./" + file : file;
    // Negative lines count as no line too, so that no editor is given a number such as -3.
    if (line <= 0)
        return std::vector<std::string> { path };
    std::string number = std::to_string(line);
    switch (editor->syntax) {
    case LineSyntax::Plus:
        return std::vector<std::string> { "+" + number, path };
    case LineSyntax::LineOption:
        return std::vector<std::string> { "--line", number, path };
    case LineSyntax::GoTo:
        return std::vector<std::string> { "-g", path + ":" + number };
    }
    return std::nullopt;
}
