/*
 * Builds a PovRayOption from a whole word, or from parts the INI reader has already cut out.
 * ReadPovRayOption sorts a word by its sign and its "=" and hands it to the switch, setting or
 * file function. The first two look the name up in a table, copy its key and value type, and have
 * the value read by that type; a file name gets its key from how it ends. Whatever does not fit is
 * recorded in the option's refusal as a sentence to show, and the option is returned all the same.
 * Argument goes the other way, from an option back to a word.
 */
#include "povray/PovRayOption.h"

#include "povray/PovRayOptionTable.h"
#include "povray/PovRayText.h"
#include "povray/PovRayValue.h"

#include <cctype>
#include <string>

namespace {

// The file types +F and Output_File_Type name.
constexpr std::string_view FileTypes = "TCNJPBEH";
// The types POV-Ray writes in 16-bit grayscale, which +F<type>g asks for.
constexpr std::string_view GrayscaleTypes = "NP";
constexpr std::string_view DitherCodes[] = { "B2", "B3", "B4", "D1", "D2", "FS" };

// POV-Ray looks at what follows a value's parts as signed chars: anything
// above a blank is more of the value.
bool MoreFollows(std::string_view text)
{
    // A byte from 0x80 up is negative here and counts as nothing following: "é" in UTF-8 starts
    // with 0xC3, which is -61, below a blank's 32.
    return !text.empty() && static_cast<signed char>(text[0]) > ' ';
}

bool IsCBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && IsCBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& byte : upper)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return upper;
}

bool IsDitherCode(std::string_view text)
{
    std::string upper = Upper(text);
    for (std::string_view code : DitherCodes) {
        if (upper == code)
            return true;
    }
    return false;
}

// The first letter of a file type, in upper case; 0 when it names none.
char FileTypeOf(char letter)
{
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return upper != '\0' && FileTypes.find(upper) != std::string_view::npos ? upper : '\0';
}

void Refuse(PovRayOption& option, std::string reason)
{
    option.refusal = std::move(reason);
}

// For messages; kind, on and name must be set first. A switch named W is shown as "+W" or "-W".
std::string Shown(const PovRayOption& option)
{
    if (option.kind == PovRayOptionKind::Switch)
        return std::string(option.on ? "+" : "-") + option.name;
    return option.name;
}

// Reads a value that is a number or a truth, as both a switch's and a
// setting's are read; true when POV-Ray takes it.
bool ReadNumeric(PovRayOption& option)
{
    switch (option.type) {
    case PovRayValueType::Integer:
    case PovRayValueType::TestAbort:
        if (std::optional<int32> integer = ReadPovRayInteger(option.value)) {
            option.integer = *integer;
            option.number = *integer;
            return true;
        }
        Refuse(option, Shown(option) + " needs a whole number, not \"" + option.value + "\".");
        return false;
    case PovRayValueType::Number:
        if (std::optional<double> number = ReadPovRayNumber(option.value)) {
            option.number = *number;
            return true;
        }
        Refuse(option, Shown(option) + " needs a number, not \"" + option.value + "\".");
        return false;
    case PovRayValueType::Truth:
        option.truth = PovRayTruth(option.value);
        return true;
    default:
        // Text, names and the other types are taken as they are, and only value holds them.
        return true;
    }
}

// +F's value: a type letter, then a bit depth, or g for grayscale.
void ReadSwitchFileType(PovRayOption& option)
{
    std::string_view value = option.value;
    // value[0] exists: PovRaySwitchOption picks a switch that takes a value only when a byte above
    // a blank follows the letters.
    option.fileType = FileTypeOf(value[0]);
    if (option.fileType == '\0') {
        Refuse(option, "+F" + std::string(1, value[0]) + " names no image type POV-Ray writes.");
        return;
    }
    std::string_view rest = value.substr(1);
    // "N" stops here, with bit depth and grayscale left at their defaults; "Ng" goes on to the
    // grayscale test, "N16" to the digits.
    if (!MoreFollows(rest))
        return;
    if (rest[0] == 'g' || rest[0] == 'G') {
        // fileType is in upper case by now, so "ng" passes as "Ng" does; "Cg" is refused, C not
        // being in GrayscaleTypes.
        if (GrayscaleTypes.find(option.fileType) == std::string_view::npos) {
            Refuse(option, "POV-Ray writes no grayscale image of type " + std::string(1, option.fileType) + ".");
            return;
        }
        option.grayscale = true;
        if (MoreFollows(rest.substr(1)))
            Refuse(option, "Nothing may follow the g of " + Shown(option) + option.value.substr(0, 2) + ".");
        return;
    }
    if (!std::isdigit(static_cast<unsigned char>(rest[0]))) {
        Refuse(option, "\"" + std::string(rest) + "\" after +F" + std::string(1, value[0])
                + " is neither a bit depth nor g.");
        return;
    }
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    // Of "N16x" the digits are "16": the depth is set, then the x refuses the option. Digits that
    // ReadPovRayInteger cannot read count as 0 without a refusal.
    option.bitsPerColor = ReadPovRayInteger(rest.substr(0, digits)).value_or(0);
    if (MoreFollows(rest.substr(digits)))
        Refuse(option, "Nothing may follow the bit depth of " + Shown(option) + option.value.substr(0, 1 + digits) + ".");
}

void ReadSwitchValue(PovRayOption& option)
{
    switch (option.type) {
    case PovRayValueType::FileType:
        ReadSwitchFileType(option);
        break;
    case PovRayValueType::Dither:
        if (!IsDitherCode(option.value))
            Refuse(option, "+TH takes a dither method of B2, B3, B4, D1, D2 or FS, not \"" + option.value + "\".");
        break;
    default:
        ReadNumeric(option);
        break;
    }
}

void ReadSettingValue(PovRayOption& option)
{
    // Unlike a switch's value, a setting's may be empty or begin with blanks, so file types and
    // dither codes are looked for after the blanks.
    switch (option.type) {
    case PovRayValueType::FileType: {
        std::string_view letter = WithoutLeadingBlanks(option.value);
        // Only the first letter counts: "png" gives P.
        option.fileType = letter.empty() ? '\0' : FileTypeOf(letter[0]);
        if (option.fileType == '\0')
            Refuse(option, option.name + " names no image type POV-Ray writes: \"" + option.value + "\".");
        break;
    }
    case PovRayValueType::Dither:
        if (!IsDitherCode(WithoutLeadingBlanks(option.value)))
            Refuse(option, option.name + " takes B2, B3, B4, D1, D2 or FS, not \"" + option.value + "\".");
        break;
    case PovRayValueType::Gamma: {
        // A number above 0, or the name sRGB.
        double gamma = ReadPovRayNumber(option.value).value_or(0);
        // Text that is no number became 0 above and is left to the comparison with the name. The
        // negated test also turns away a NaN, which "gamma <= 0" would let through. The number is
        // checked but not kept in the option.
        if (!(gamma > 0) && Upper(option.value) != "SRGB")
            Refuse(option, option.name + " takes a number above 0 or sRGB, not \"" + option.value + "\".");
        break;
    }
    default:
        ReadNumeric(option);
        break;
    }
}

}

bool PovRayOption::Garbled() const
{
    if (type != PovRayValueType::FileName && type != PovRayValueType::LibraryPath)
        return false;
    // One byte outside ASCII is enough. Types other than these two give false whatever they hold,
    // the name of an INI file among them.
    for (char byte : value) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return true;
    }
    return false;
}

std::optional<std::string> PovRayOption::Argument() const
{
    // The word is put together from the parts: sign and letters for a switch, name and "=" for a
    // setting, the value alone for a file. The result is empty when PovRayQuoted gives no way to
    // write the value in that place.
    switch (kind) {
    case PovRayOptionKind::Switch: {
        std::string start = std::string(on ? "+" : "-") + name;
        if (type == PovRayValueType::None || value.empty())
            return start;
        std::optional<std::string> said = PovRayQuoted(value, PovRayTextPlace::SwitchValue);
        return said ? std::optional<std::string>(start + *said) : std::nullopt;
    }
    case PovRayOptionKind::Setting: {
        std::optional<std::string> said = PovRayQuoted(value, PovRayTextPlace::SettingValue);
        return said ? std::optional<std::string>(name + "=" + *said) : std::nullopt;
    }
    case PovRayOptionKind::File:
        return PovRayQuoted(value, PovRayTextPlace::Word);
    }
    return std::nullopt;
}

PovRayOption PovRaySwitchOption(bool on, std::string_view letters, const std::optional<std::string>& quoted)
{
    PovRayOption option;
    option.kind = PovRayOptionKind::Switch;
    option.on = on;
    const PovRaySwitch* entry = nullptr;
    std::string_view value;
    // The first entry that fits wins, so the table's order matters: the letters KFI1 begin with
    // KFI, KF and K alike, and are read as KFI only if that entry comes before the other two.
    for (const PovRaySwitch& candidate : PovRaySwitches()) {
        std::string_view name = candidate.letters;
        if (letters.size() < name.size() || Upper(letters.substr(0, name.size())) != name)
            continue;
        if (quoted) {
            // A quoted value belongs to the switch the letters name whole.
            if (letters.size() > name.size())
                break;
            value = *quoted;
        } else {
            value = letters.substr(name.size());
        }
        // The entry must agree on whether a value follows. This keeps "+W" without a number from
        // matching W, and lets the same letters be listed twice, with and without a value.
        if (MoreFollows(value) == (candidate.value != PovRayValueType::None)) {
            entry = &candidate;
            break;
        }
    }
    if (entry == nullptr) {
        option.name = std::string(letters);
        option.value = quoted.value_or("");
        Refuse(option, "POV-Ray knows no option " + Shown(option) + (quoted ? " with a value" : "") + ".");
        return option;
    }
    option.name = entry->letters;
    option.type = entry->value;
    option.key = entry->key;
    option.sign = entry->sign;
    if (entry->value == PovRayValueType::None)
        return option;
    option.value = std::string(value);
    ReadSwitchValue(option);
    return option;
}

PovRayOption PovRaySettingOption(std::string_view name, std::string_view value)
{
    PovRayOption option;
    option.kind = PovRayOptionKind::Setting;
    option.value = std::string(value);
    const PovRaySetting* entry = FindPovRaySetting(name);
    if (entry == nullptr) {
        option.name = std::string(name);
        Refuse(option, "POV-Ray knows no option " + option.name + ".");
        return option;
    }
    option.name = entry->name;
    option.type = entry->value;
    option.key = entry->key;
    ReadSettingValue(option);
    return option;
}

PovRayOption PovRayFileOption(std::string_view name)
{
    PovRayOption option;
    option.kind = PovRayOptionKind::File;
    option.value = std::string(name);
    size_t dot = name.rfind('.');
    // The order and the exact ending decide: "a.pov" is a scene, "a.pov/" a folder, since its
    // ending is ".pov/", and "a.pov[Big]" an INI file. An empty name ends up as an INI file too,
    // so ReadName in the INI reader refuses that case itself.
    if (dot != std::string_view::npos && Upper(name.substr(dot)) == ".POV") {
        option.key = PovRayKey::InputFile;
        option.type = PovRayValueType::FileName;
    } else if (!name.empty() && name.back() == '/') {
        option.key = PovRayKey::LibraryPath;
        option.type = PovRayValueType::LibraryPath;
    } else {
        option.key = PovRayKey::IniFile;
        option.type = PovRayValueType::IniFile;
        size_t open = name.find('[');
        // The "]" must come after the "[": "a]b[c" is refused.
        if (open != std::string_view::npos && name.find(']', open) == std::string_view::npos)
            Refuse(option, "The section of " + option.value + " has no \"]\".");
    }
    return option;
}

PovRayOption ReadPovRayOption(std::string_view word)
{
    // The sign is looked at before the "=", so a switch's value may hold one. A word carries no
    // separately quoted value, hence std::nullopt.
    if (!word.empty() && (word[0] == '+' || word[0] == '-'))
        return PovRaySwitchOption(word[0] == '+', word.substr(1), std::nullopt);
    // The first "=" splits the word, so Declare=Name=Value has the value Name=Value.
    size_t equals = word.find('=');
    if (equals == std::string_view::npos)
        return PovRayFileOption(word);
    // POV-Ray tries a setting only on a word that starts like a name.
    auto first = static_cast<unsigned char>(word[0]);
    if ((std::isalnum(first) || first == '_') && FindPovRaySetting(word.substr(0, equals)) != nullptr) {
        PovRayOption option = PovRaySettingOption(word.substr(0, equals), word.substr(equals + 1));
        // An INI file may still hold one, with a warning; the command line
        // may not.
        if (option.type == PovRayValueType::Retired)
            Refuse(option, "POV-Ray no longer takes the option " + option.name + ".");
        return option;
    }
    // A word with an unknown key is refused rather than tried as a file name, so "a=b.pov" is no
    // scene.
    PovRayOption option;
    option.kind = PovRayOptionKind::Setting;
    option.name = std::string(word.substr(0, equals));
    option.value = std::string(word.substr(equals + 1));
    Refuse(option, "POV-Ray knows no option " + option.name + ".");
    return option;
}
