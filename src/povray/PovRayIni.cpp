/*
 * Turns an INI file into a list of options and the settings they add up to. The text is loaded
 * whole, then read in one pass: the first byte of an item decides whether it is a section, switch,
 * setting, name or comment, the stream cuts out its text, and the option functions judge it. Each
 * option then goes through Take, so options and settings follow the file's order. The first
 * refusal ends the pass, and what was taken before it stays in the result.
 */
#include "povray/PovRayIni.h"

#include "povray/PovRayIniStream.h"
#include "povray/PovRayOptionTable.h"

#include "kit/storage/File.h"
#include "kit/support/Errors.h"

#include <cctype>

namespace {

// Bigger INI files are no INI files a user keeps; POV-Ray would read them,
// but nothing here needs to.
constexpr size_t LargestFile = 16 * 1024 * 1024;

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t at = 0; at < a.size(); ++at) {
        if (std::tolower(static_cast<unsigned char>(a[at])) != std::tolower(static_cast<unsigned char>(b[at])))
            return false;
    }
    return true;
}

// One pass over a text. It writes into the PovRayIni it was given and keeps views of the text and
// the section, so all three must outlive it.
class IniReading {
public:
    IniReading(std::string_view text, std::string_view section, PovRayIni& ini)
        : m_stream(text)
        , m_section(section)
        , m_ini(ini)
    {
    }

    void Read()
    {
        // Before the first section, every option counts.
        bool taking = true;
        while (!m_stream.AtEnd() && !m_ini.Refused()) {
            m_stream.SkipBlanks(true);
            size_t start = m_stream.Position();
            int token = m_stream.Get();
            if (token == '[') {
                std::string name = m_stream.Until(']');
                // An empty m_section matches no header, not even "[]". Each header decides anew,
                // so a section that appears twice under the asked name is taken both times.
                taking = !m_section.empty() && SameName(name, m_section);
            } else if (!taking) {
                // Whole lines are dropped, so in a section passed over a "[" counts only as the
                // first byte after a line's leading blanks.
                m_stream.SkipLine();
            } else if (token == PovRayIniStream::End) {
                break;
            } else if (token == '"' || token == '\'') {
                Take(start, PovRayFileOption(m_stream.Until(static_cast<char>(token))));
            } else if (token == '+' || token == '-') {
                ReadSwitch(start, token == '+');
            } else if (token == ';' || token == '#') {
                m_stream.SkipLine();
            } else if (std::isalnum(token) || token == '_') {
                m_stream.Unget(token);
                if (!ReadSetting(start)) {
                    // ReadSetting has moved the stream. With Foo no known key, "Foo=3" is read
                    // again from its F, so that ReadName sees all of it and can refuse it by name.
                    m_stream.Seek(start);
                    ReadName(start);
                }
            } else {
                // NOTE: POV-Ray has taken this first byte already and reads
                // the name from the one after it: a line "./more.ini" names
                // "/more.ini".
                ReadName(start);
            }
        }
    }

private:
    void Take(size_t start, const PovRayOption& option)
    {
        int32 line = m_stream.LineAt(start);
        // A refused option stays out of options but is still applied to settings. Setting the
        // refusal is what stops Read.
        if (option.Refused()) {
            m_ini.refusedLine = line;
            m_ini.refusal = option.refusal;
            m_ini.settings.Apply(option);
            return;
        }
        m_ini.options.push_back({ line, option });
        m_ini.settings.Apply(option);
    }

    void ReadSwitch(size_t start, bool on)
    {
        // Name stops at a quote, so +O"my image.png" gives the letters O and a quoted value, while
        // +W320 gives W320 and none. Only a quote directly after the letters counts.
        std::string letters = m_stream.Name();
        std::optional<std::string> quoted;
        int next = m_stream.Get();
        if (next == '"' || next == '\'')
            quoted = m_stream.Until(static_cast<char>(next));
        else
            m_stream.Unget(next);
        Take(start, PovRaySwitchOption(on, letters, quoted));
    }

    // A Key=Value line; false, having read nothing for good, when it is
    // none (not a key POV-Ray knows, or no "=" after it): POV-Ray then reads
    // the line again as a name.
    bool ReadSetting(size_t start)
    {
        const PovRaySetting* entry = FindPovRaySetting(m_stream.Name());
        if (entry == nullptr)
            return false;
        m_stream.SkipBlanks(false);
        if (m_stream.Get() != '=')
            return false;
        m_stream.SkipBlanks(false);
        // Only the first value may be guessed past blanks. A guess that goes on takes commas too:
        // "a b,c" is one value, "a,b" is two.
        Take(start, PovRaySettingOption(entry->name, ReadValue(entry, true)));
        // Further values after commas, each set in turn.
        for (;;) {
            if (m_ini.Refused())
                return true;
            m_stream.SkipBlanks(false);
            int next = m_stream.Get();
            if (next != ',') {
                m_stream.Unget(next);
                break;
            }
            m_stream.SkipBlanks(false);
            Take(start, PovRaySettingOption(entry->name, ReadValue(entry, false)));
        }
        // The rest of the line is dropped: after Width="320" a Height=240 on the same line is not
        // read.
        if (!m_ini.Refused())
            m_stream.SkipLine();
        return true;
    }

    std::string ReadValue(const PovRaySetting* entry, bool guess)
    {
        // A command keeps its quotes, so this must come before the test for a quote, which would
        // strip them.
        if (guess && entry->value == PovRayValueType::Command)
            return m_stream.Command();
        int next = m_stream.Get();
        if (next == '"' || next == '\'')
            return m_stream.Until(static_cast<char>(next));
        m_stream.Unget(next);
        return m_stream.Value(guess);
    }

    // A name standing alone, or what POV-Ray takes for one.
    void ReadName(size_t start)
    {
        std::string name = m_stream.Value(true);
        if (name.find('=') != std::string::npos) {
            PovRayOption option;
            option.kind = PovRayOptionKind::Setting;
            size_t equals = name.find('=');
            option.name = name.substr(0, equals);
            option.value = name.substr(equals + 1);
            // A known key gets here when a stray byte stood before it: of "*Width=3" the "*" is
            // already gone, and "Width=3" is left.
            option.refusal = FindPovRaySetting(option.name) == nullptr
                ? "POV-Ray knows no option " + option.name + "."
                : "POV-Ray cannot read the line " + name + ".";
            Take(start, option);
            return;
        }
        PovRayOption option = PovRayFileOption(name);
        if (name.empty())
            option.refusal = "POV-Ray cannot read this line.";
        Take(start, option);
    }

    PovRayIniStream m_stream;
    std::string_view m_section;
    PovRayIni& m_ini;
};

// The folder of a file, as a path with its slash; empty for a bare name.
std::string FolderOf(const std::string& file)
{
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}

PovRayIni ParsePovRayIni(std::string_view text, std::string_view section)
{
    PovRayIni ini;
    ini.section = std::string(section);
    IniReading(text, section, ini).Read();
    return ini;
}

PovRayIni ReadPovRayIni(const std::string& spec)
{
    PovRayIni ini;
    std::string file = spec;
    std::string section;
    // "render.ini[Big]" splits into render.ini and Big; whatever follows the "]" is ignored.
    size_t open = spec.find('[');
    if (open != std::string::npos) {
        size_t close = spec.find(']', open);
        if (close == std::string::npos) {
            ini.file = spec;
            ini.status = B_BAD_VALUE;
            return ini;
        }
        file = spec.substr(0, open);
        section = spec.substr(open + 1, close - open - 1);
    }

    BFile input;
    status_t status = input.SetTo(file.c_str(), B_READ_ONLY);
    std::string text;
    // Ends at a read of 0 bytes or at the first error. The size is tested before appending, so
    // text never exceeds LargestFile.
    while (status == B_OK) {
        char chunk[64 * 1024];
        ssize_t read = input.Read(chunk, sizeof chunk);
        if (read < 0)
            status = static_cast<status_t>(read);
        else if (read == 0)
            break;
        else if (text.size() + static_cast<size_t>(read) > LargestFile)
            status = B_FROM_POSIX_ERROR(EFBIG);
        else
            text.append(chunk, static_cast<size_t>(read));
    }
    if (status != B_OK) {
        ini.file = file;
        ini.section = section;
        ini.status = status;
        return ini;
    }

    // This replaces ini as a whole, so file and scene can be set only afterwards.
    ini = ParsePovRayIni(text, section);
    ini.file = file;
    if (ini.settings.inputFile && !ini.settings.inputFile->empty()) {
        const std::string& scene = *ini.settings.inputFile;
        // With "scenes/big.ini" naming "cam.pov" the scene is "scenes/cam.pov". The test for an
        // empty name above makes scene[0] valid.
        ini.scene = scene[0] == '/' ? scene : FolderOf(file) + scene;
    }
    return ini;
}
