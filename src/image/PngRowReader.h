#pragma once

#include "image/RowReader.h"

struct png_struct_def;
struct png_info_def;

// Rows of a PNG file, read through libpng. Stored, a row is the plain bytes
// of its pixels as the file keeps them, its filter undone; every chunk
// around the image data is kept as it is for the writer (the palette and
// its transparency as libpng reads them), and every chunk's checksum is
// checked, also those of the rows that are not decoded. Shown, libpng
// expands palettes, grey and transparency to red, green, blue and alpha and
// scales 16-bit samples to 8. Any bit depth and colour type will do;
// interlaced files are refused, since their rows are not stored one after
// the other.
//
// The stored form's ReadRest reads the file again for the chunks' checksums
// instead of through libpng, which would inflate every row left.
class PngRowReader : public RowReader {
public:
    PngRowReader();
    ~PngRowReader() override;
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    status_t Open(const std::string& path, RowForm form = RowForm::Stored) override;
    status_t ReadRow(std::vector<uint8>& row) override;
    status_t ReadRest() override;
    std::unique_ptr<RowWriter> MakeWriter() const override;

    // A chunk of the file that libpng keeps as it is: all but IHDR, PLTE,
    // tRNS, IDAT and IEND, at the place libpng read it.
    struct Chunk {
        char name[5] = {};
        std::vector<uint8> data;
        uint8 location = 0;  // libpng's: before the palette, after it, after the image data
    };
    // What a writer of the same image takes from the file: IHDR's values,
    // the palette and transparency, and the chunks before the image data;
    // once ReadRest has read them, the chunks after it.
    struct Description {
        uint32 width = 0;
        uint32 height = 0;
        int depth = 0;
        int colourType = 0;
        std::vector<uint8> palette;  // red, green, blue for each entry
        bool hasTransparency = false;
        std::vector<uint8> transparentAlpha;  // for each palette entry
        uint16 transparentGrey = 0;
        uint16 transparentRed = 0;
        uint16 transparentGreen = 0;
        uint16 transparentBlue = 0;
        std::vector<Chunk> chunks;
        std::vector<Chunk> chunksAfter;
    };
    const Description& Described() const { return m_described; }
    // The text of a tEXt chunk with this keyword; empty when there is none.
    std::string Text(const std::string& keyword) const;

    // libpng's side, for its callbacks.
    status_t Feed(uint8* into, size_t size);
    void NoteError(const char* message);

private:
    // Runs step, which calls into libpng; false when libpng gave up, with
    // the reason kept. libpng leaves a call through a long jump back into
    // this frame, so the steps keep nothing that needs destroying.
    template <typename Step> bool Guarded(Step step);
    status_t Failed();
    void Close();
    void KeepChunks(png_info_def* info, std::vector<Chunk>& into);

    std::string m_path;
    png_struct_def* m_png = nullptr;
    png_info_def* m_info = nullptr;
    Description m_described;
    size_t m_rowBytes = 0;
    int32 m_rowsRead = 0;
    std::string m_libpngError;
    status_t m_sourceStatus = B_OK;
};
