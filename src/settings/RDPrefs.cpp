#include "settings/RDPrefs.h"

#include "base/Locations.h"
#include "kit/storage/File.h"
#include "kit/support/List.h"
#include "settings/PrefsAttributes.h"
#include "settings/RDStrings.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using PrefsAttributes::NumberedName;
using PrefsAttributes::ReportUnsaved;

namespace {

// What a missing or damaged number of the frame stands for: a window at
// (50, 50), 300 by 175.
constexpr int32 DefaultXPos = 50;
constexpr int32 DefaultYPos = 50;
constexpr int32 DefaultWidth = 300;
constexpr int32 DefaultHeight = 175;
constexpr int32 DefaultLanguage = 0;

constexpr const char* PovFileStem = "prev";
constexpr const char* SizeStem = "size";

// The file's numbers add up as int32 do on the machine, wrapping around
// rather than overflowing, so a damaged file cannot make the sum undefined.
int32 WrappingSum(int32 a, int32 b)
{
    return static_cast<int32>(static_cast<uint32>(a) + static_cast<uint32>(b));
}

// Toward zero, as a cast does. A frame the window system never gives, such
// as one beyond the int32 range or not a number, saturates (or becomes 0)
// instead of making the cast undefined.
int32 TruncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 is the first float past INT32_MAX; -2^31 is INT32_MIN itself.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32>(value);
}

void ReportInitFailure(const BFile& file)
{
    if (file.InitCheck() == B_NO_INIT)
        std::fprintf(stderr, "[Raydock] RDPrefs : Prefs file init failed\n");
}

}

RDPrefs::RDPrefs()
    : windowFrame(0, 0, -1, -1)
    , povFiles(new BList(SavedPovFiles))
    , sizes(new BList(SavedSizes))
{
}

RDPrefs::~RDPrefs()
{
    for (int32 i = 0; i < povFiles->CountItems(); ++i)
        delete[] static_cast<char*>(povFiles->ItemAt(i));
    for (int32 i = 0; i < sizes->CountItems(); ++i)
        delete static_cast<Size*>(sizes->ItemAt(i));
    delete povFiles;
    delete sizes;
}

void RDPrefs::Read()
{
    // A missing file is created, empty, so that Write finds it.
    std::string path = Locations::SettingsFile();
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ReportInitFailure(file);
    // Every read below fails on a file that could not be opened, and each
    // value takes its default.
    ReadFrame(file);
    SetLanguage(PrefsAttributes::ReadNumber(file, "language", DefaultLanguage));
    ReadOpenDirectory(file);
    ReadPovFiles(file);
    ReadSizes(file);
    // The records of further choices, each in attributes of its own.
    render.Read(file);
    more.Read(file);
    renderOn.Read(file);
}

void RDPrefs::ReadFrame(BNode& file)
{
    int32 x = PrefsAttributes::ReadNumber(file, "xpos", DefaultXPos);
    int32 y = PrefsAttributes::ReadNumber(file, "ypos", DefaultYPos);
    int32 width = PrefsAttributes::ReadNumber(file, "width", DefaultWidth);
    int32 height = PrefsAttributes::ReadNumber(file, "height", DefaultHeight);
    windowFrame.Set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(WrappingSum(x, width)),
        static_cast<float>(WrappingSum(y, height)));
}

void RDPrefs::ReadOpenDirectory(BNode& file)
{
    // Only a failed read means "never chosen"; an empty value stays empty.
    if (PrefsAttributes::ReadText(file, "opendir", openDirectory, sizeof openDirectory) < 0)
        SetOpenDirectory(Locations::DefaultBrowseFolder().c_str());
}

void RDPrefs::ReadPovFiles(BNode& file)
{
    // The list ends at the first number that is missing, empty or unreadable.
    for (int32 n = 0; n < SavedPovFiles; ++n) {
        char* block = new char[PovFileCapacity];
        if (PrefsAttributes::ReadText(file, NumberedName(PovFileStem, n).Text(), block, PovFileCapacity) <= 0
            || !povFiles->AddItem(block)) {
            delete[] block;
            break;
        }
    }
}

void RDPrefs::ReadSizes(BNode& file)
{
    for (int32 n = 0; n < SavedSizes; ++n) {
        // Zeroed first: a value shorter than a record leaves the rest 0.
        Size* record = new Size {};
        if (PrefsAttributes::ReadRaw(file, NumberedName(SizeStem, n).Text(), record, sizeof *record) <= 0
            || !sizes->AddItem(record)) {
            delete record;
            break;
        }
    }
}

void RDPrefs::Write()
{
    std::string path = Locations::SettingsFile();
    {
        // Empties the data part, creating the file if it is gone; the
        // attributes stay.
        BFile erase(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    }
    BFile file(path.c_str(), B_READ_WRITE);
    ReportInitFailure(file);
    // The attributes go in a fixed order; nothing here removes one, so a
    // numbered value beyond the last one written keeps what it held.
    ReportUnsaved(file, "xpos", PrefsAttributes::WriteNumber(file, "xpos", GetXPos()));
    ReportUnsaved(file, "ypos", PrefsAttributes::WriteNumber(file, "ypos", GetYPos()));
    ReportUnsaved(file, "width", PrefsAttributes::WriteNumber(file, "width", GetWidth()));
    ReportUnsaved(file, "height", PrefsAttributes::WriteNumber(file, "height", GetHeight()));
    ReportUnsaved(file, "language", PrefsAttributes::WriteNumber(file, "language", language));
    ReportUnsaved(file, "opendir", PrefsAttributes::WriteText(file, "opendir", openDirectory));
    WritePovFiles(file);
    WriteSizes(file);
    // The records of further choices, after everything else.
    render.Write(file);
    more.Write(file);
    renderOn.Write(file);
}

void RDPrefs::WritePovFiles(BNode& file) const
{
    // Only the ten newest entries are looked at; a null one uses no number.
    int32 k = 0;
    for (int32 i = 0; i < povFiles->CountItems() && i < SavedPovFiles; ++i) {
        if (const char* path = static_cast<const char*>(povFiles->ItemAt(i))) {
            NumberedName name(PovFileStem, k++);
            ReportUnsaved(file, name.Text(), PrefsAttributes::WriteText(file, name.Text(), path));
        }
    }
}

void RDPrefs::WriteSizes(BNode& file) const
{
    int32 k = 0;
    for (int32 i = 0; i < sizes->CountItems() && i < SavedSizes; ++i) {
        if (const Size* record = static_cast<const Size*>(sizes->ItemAt(i))) {
            NumberedName name(SizeStem, k++);
            ReportUnsaved(file, name.Text(), PrefsAttributes::WriteRaw(file, name.Text(), record, sizeof *record));
        }
    }
}

int32 RDPrefs::GetXPos() const
{
    return TruncateToInt32(windowFrame.left);
}

int32 RDPrefs::GetYPos() const
{
    return TruncateToInt32(windowFrame.top);
}

int32 RDPrefs::GetWidth() const
{
    return TruncateToInt32(windowFrame.right - windowFrame.left);
}

int32 RDPrefs::GetHeight() const
{
    return TruncateToInt32(windowFrame.bottom - windowFrame.top);
}

void RDPrefs::SetXPos(int32 x)
{
    windowFrame.left = static_cast<float>(x);
}

void RDPrefs::SetYPos(int32 y)
{
    windowFrame.top = static_cast<float>(y);
}

// The right edge goes where Read puts it, at left + width, so that
// SetWidth(w) is undone by GetWidth() and survives a Write and a Read.
void RDPrefs::SetWidth(int32 w)
{
    windowFrame.right = windowFrame.left + static_cast<float>(w);
}

// The same rule as SetWidth: bottom = top + height.
void RDPrefs::SetHeight(int32 h)
{
    windowFrame.bottom = windowFrame.top + static_cast<float>(h);
}

int32 RDPrefs::GetLanguage() const
{
    return language;
}

void RDPrefs::SetLanguage(int32 lang)
{
    language = lang;
    RDSelectStrings(language);
}

void RDPrefs::SetOpenDirectory(const char* path)
{
    if (path != nullptr)
        PrefsAttributes::CopyText(openDirectory, sizeof openDirectory, path);
}

const char* RDPrefs::GetOpenDirectory() const
{
    return openDirectory;
}

void RDPrefs::SetPovFile(const char* path)
{
    // A null path names no scene; it would only end the menu early.
    if (path == nullptr)
        return;
    size_t length = std::strlen(path);
    char* copy = new char[length + 1];
    std::memcpy(copy, path, length + 1);
    std::printf("RDPrefs::SetPovFile : fileName=\"%s\"", copy);
    if (!povFiles->AddItem(copy, 0))
        delete[] copy;
}

const char* RDPrefs::GetPovFile(int32 index) const
{
    return static_cast<const char*>(povFiles->ItemAt(index));
}

void RDPrefs::SetSize(int32 width, int32 height)
{
    Size* record = new Size { width, height };
    if (!sizes->AddItem(record, 0))
        delete record;
    std::printf("RDPrefs::SetSize : width=%" PRId32 " height=%" PRId32 "\n", width, height);
}

void RDPrefs::GetSize(int32 index, int32* width, int32* height) const
{
    const Size* record = static_cast<const Size*>(sizes->ItemAt(index));
    int32 foundWidth = record ? record->width : 0;
    int32 foundHeight = record ? record->height : 0;
    if (width != nullptr)
        *width = foundWidth;
    if (height != nullptr)
        *height = foundHeight;
    if (record)
        std::printf("RDPrefs::GetSize : index=%" PRId32 " width=%" PRId32 " height=%" PRId32 "\n", index, foundWidth,
            foundHeight);
    else
        std::printf("RDPrefs::GetSize : index=%" PRId32 " no size found\n", index);
}
