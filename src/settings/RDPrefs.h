#pragma once

#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"
#include "settings/MoreChoices.h"
#include "settings/RenderChoices.h"
#include "settings/RenderOnChoices.h"

class BList;
class BNode;

// What the application remembers from one run to the next: the main
// window's frame, the interface language, the folder the open panel starts
// in, the recently chosen scenes and the custom image sizes.
//
// While the program runs the values live here. Between runs they live in the
// node attributes of the settings file, whose data part stays empty: Read
// fills a freshly made store once at start, Write saves it once at exit, and
// nothing is saved in between. The store has no lock; one thread uses it at
// a time.
class RDPrefs {
public:
    RDPrefs();
    virtual ~RDPrefs();
    RDPrefs(const RDPrefs&) = delete;
    RDPrefs& operator=(const RDPrefs&) = delete;

    // Neither reports anything: a settings file that cannot be opened leaves
    // the defaults (Read) or saves nothing (Write), and the program runs on.
    void Read();
    void Write();

    // The frame as whole pixels, each truncated toward zero.
    int32 GetXPos() const;
    int32 GetYPos() const;
    int32 GetWidth() const;
    int32 GetHeight() const;
    // Move one edge; the opposite edge stays where it is.
    void SetXPos(int32 x);
    void SetYPos(int32 y);
    // Move the right (bottom) edge to w (h) past the left (top) one.
    void SetWidth(int32 w);
    void SetHeight(int32 h);

    // 1 is French; every other value is English.
    int32 GetLanguage() const;
    void SetLanguage(int32 lang);

    // Cut to 255 characters.
    void SetOpenDirectory(const char* path);
    const char* GetOpenDirectory() const;

    // Recent scenes, newest first: index 0 is the scene given last. No limit
    // and no duplicate test; Write saves the ten newest.
    void SetPovFile(const char* path);
    // The path at index, owned by the store until it is deleted; null when
    // index lies outside the list.
    const char* GetPovFile(int32 index) const;

    // Custom image sizes, newest first; Write saves the five newest.
    void SetSize(int32 width, int32 height);
    // The size at index, or 0 by 0 when there is none.
    void GetSize(int32 index, int32* width, int32* height) const;

    // The main window's frame in screen coordinates; the window writes its
    // last frame here when it closes.
    BRect windowFrame;

    // Records of further choices, each a struct of its values that reads
    // and writes its own attributes, after those above and in this order.
    // The render choices of the last run (RenderChoices.h), which the main
    // window keeps up to date.
    RenderChoices render;
    // The More panel's choices; the main window takes them when it is
    // built and writes them back here when it closes (MoreChoices.h).
    MoreChoices more;
    // Where renders run: this computer or a Slurm cluster, and the job's
    // choices (RenderOnChoices.h).
    RenderOnChoices renderOn;

private:
    struct Size {
        int32 width;
        int32 height;
    };
    static_assert(sizeof(Size) == 8, "a size attribute is two int32, with nothing between");

    static constexpr size_t OpenDirectoryCapacity = 256;
    static constexpr size_t PovFileCapacity = 512;
    static constexpr int32 SavedPovFiles = 10;
    static constexpr int32 SavedSizes = 5;

    void ReadFrame(BNode& file);
    void ReadOpenDirectory(BNode& file);
    void ReadPovFiles(BNode& file);
    void ReadSizes(BNode& file);
    void WritePovFiles(BNode& file) const;
    void WriteSizes(BNode& file) const;

    int32 language = 0;
    char openDirectory[OpenDirectoryCapacity] = {};
    BList* povFiles;
    BList* sizes;
};
