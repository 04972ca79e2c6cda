#pragma once

#include "kit/support/SupportDefs.h"

class BNode;

// The render options the user chose last: POV-Ray's quality, the
// anti-aliasing threshold, whether POV-Ray shows its own display, and the
// image size, a preset or a custom one. The main window restores them at
// start and keeps them up to date; the settings store reads them from the
// settings file with the rest and writes them back at exit, each in an
// attribute of its own:
//
//   "quality"     'LONG', 4 bytes   0 to 11
//   "antialias"   'FLOT', 4 bytes   the threshold, 0.0 for off, up to 11.0
//   "display"     'LONG', 4 bytes   0 or 1
//   "rendersize"  'RAWT', 8 bytes   int32 width, then int32 height, both
//                                   positive; written only once one is chosen
//
// An attribute that is missing or damaged (another length, a value out of
// range) gives the value of a first start: quality 9, anti-aliasing 0.3,
// no display, no size.
class RenderChoices {
public:
    static constexpr int32 DefaultQuality = 9;
    static constexpr float DefaultAntiAlias = 0.3f;

    void Read(BNode& file);
    // report hears of each attribute the file did not take.
    void Write(BNode& file, void (*report)(BNode& file, const char* name, status_t status)) const;

    // Setters ignore a value out of range, as the render runner does.
    int32 Quality() const { return m_quality; }
    void SetQuality(int32 quality);
    float AntiAlias() const { return m_antiAlias; }
    void SetAntiAlias(float threshold);
    bool Display() const { return m_display; }
    void SetDisplay(bool on);
    // False when no size has been chosen yet.
    bool RenderSize(int32* width, int32* height) const;
    void SetRenderSize(int32 width, int32 height);

private:
    static bool IsQuality(int32 quality);
    static bool IsAntiAlias(float threshold);

    int32 m_quality = DefaultQuality;
    float m_antiAlias = DefaultAntiAlias;
    bool m_display = false;
    bool m_hasSize = false;
    int32 m_width = 0;
    int32 m_height = 0;
};
