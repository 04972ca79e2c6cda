// The pictures the More panel shows of every type POV-Ray writes, read
// through the one reader of each type: POV-Ray's own renders of one scene,
// each decoded against a reference (ImageMagick's decoding of the same
// file, or, for the high dynamic range types, POV-Ray's own 8-bit PNG of
// the same render), and damaged and hostile files, which give no picture
// and say why. A new case is a line in a table.
#include "image/PictureReader.h"

#include "BandTesting.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using namespace band_testing;
using testing_support::ReadFile;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;
using testing_support::WriteFile;

namespace {

// A ball seen through a half-clear glass, over a checker whose dark squares
// let the empty sky through: colours, edges and, with +UA, every alpha.
const char* const Scene = R"(
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 2, -6> look_at <0, 0, 0> }
light_source { <4, 6, -3> color rgb 1 }
sphere { <0, 0, 0>, 1 pigment { color rgbt <1, 0.3, 0.2, 0.5> } finish { reflection 0.4 phong 0.8 } }
sphere { <1.6, 0.3, 1>, 0.6 pigment { color rgb <0.2, 0.5, 1> } finish { phong 0.5 } }
plane { y, -0.5 pigment { checker color rgb 1 color rgbf <0.1, 0.1, 0.1, 0.7> scale 0.15 } }
)";

// Wide and tall enough for a few of OpenEXR's blocks of 16 rows, and rows
// of a width no power of two.
constexpr int Width = 90;
constexpr int Height = 60;

enum class Reference {
    Magick,  // ImageMagick's decoding of the file itself
    Png,  // POV-Ray's 8-bit PNG of the same render
    PngWithAlpha,  // the same, with +UA
};

struct Sample {
    const char* name;
    std::vector<std::string> options;
    const char* extension;
    Reference reference;
    // How far a sample may be from the reference's, alpha-weighted colour
    // and alpha: tone-mapped values and their 8-bit encoding in POV-Ray
    // round apart by a step now and then.
    int tolerance;
};

const Sample Samples[] = {
    { "png", { "+FN" }, "png", Reference::Magick, 0 },
    // ImageMagick rounds 16-bit samples to 8 bits a step away now and then.
    { "png16", { "+FN16" }, "png", Reference::Magick, 1 },
    { "png-alpha", { "+FN", "+UA" }, "png", Reference::Magick, 0 },
    { "png16-alpha", { "+FN16", "+UA" }, "png", Reference::Magick, 1 },
    { "targa", { "+FT" }, "tga", Reference::Magick, 0 },
    { "targa-alpha", { "+FT", "+UA" }, "tga", Reference::Magick, 0 },
    { "targa-rle", { "+FC" }, "tga", Reference::Magick, 0 },
    { "targa-rle-alpha", { "+FC", "+UA" }, "tga", Reference::Magick, 0 },
    { "ppm", { "+FP" }, "ppm", Reference::Magick, 0 },
    { "ppm16", { "+FP16" }, "ppm", Reference::Magick, 1 },
    { "bmp", { "+FB" }, "bmp", Reference::Magick, 0 },
    // ImageMagick takes the fourth byte of a 32-bit BMP for nothing; POV-Ray
    // keeps alpha there, as its PNG has it.
    { "bmp-alpha", { "+FB", "+UA" }, "bmp", Reference::PngWithAlpha, 0 },
    { "jpeg", { "+FJ" }, "jpg", Reference::Magick, 0 },
    { "hdr", { "+FH" }, "hdr", Reference::Png, 1 },
    { "exr", { "+FE" }, "exr", Reference::Png, 1 },
    { "exr-alpha", { "+FE", "+UA" }, "exr", Reference::PngWithAlpha, 2 },
};

class PicturesOfPovRaysFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Watchdog watchdog("rendering the samples", std::chrono::seconds(120));
        renders = std::make_unique<TemporaryFolder>();
        std::string scene = *renders / "ball.pov";
        WriteFile(scene, Scene);
        std::vector<PovRayRun> runs;
        for (const Sample& sample : Samples) {
            PovRayRun run;
            run.options = { "+W" + std::to_string(Width), "+H" + std::to_string(Height), "+A0.3" };
            run.options.insert(run.options.end(), sample.options.begin(), sample.options.end());
            run.outputFolder = *renders / sample.name;
            std::filesystem::create_directories(run.outputFolder);
            runs.push_back(run);
        }
        RenderAll(scene, runs);
        for (const PovRayRun& run : runs) {
            if (run.status != 0)
                renderFailure += run.outputFolder + ": " + std::to_string(run.status) + "\n" + run.errors;
        }
    }

    static void TearDownTestSuite() { renders.reset(); }

    void SetUp() override { ASSERT_EQ(renderFailure, ""); }

    static std::string FileOf(const Sample& sample)
    {
        return *renders / sample.name + "/ball." + sample.extension;
    }

    static const Sample& SampleNamed(const std::string& name)
    {
        for (const Sample& sample : Samples) {
            if (sample.name == name)
                return sample;
        }
        std::abort();
    }

    static std::unique_ptr<TemporaryFolder> renders;
    static std::string renderFailure;

    Watchdog watchdog { "reading pictures", std::chrono::seconds(60) };
    TemporaryFolder folder;
};

std::unique_ptr<TemporaryFolder> PicturesOfPovRaysFiles::renders;
std::string PicturesOfPovRaysFiles::renderFailure;

// Where two pictures differ most: alpha-weighted colour, and alpha.
struct Difference {
    int colour = 0;
    int alpha = 0;
    int x = -1;
    int y = -1;
};

Difference Compare(const std::vector<uint8_t>& one, const std::vector<uint8_t>& other, int width)
{
    Difference most;
    for (size_t at = 0; at + 3 < one.size() && at + 3 < other.size(); at += 4) {
        int alpha = std::abs(int(one[at + 3]) - int(other[at + 3]));
        int colour = 0;
        for (int c = 0; c < 3; c++)
            colour = std::max(colour, std::abs(one[at + c] * one[at + 3] - other[at + c] * other[at + 3]) / 255);
        if (std::max(alpha, colour) > std::max(most.alpha, most.colour)) {
            most = { colour, alpha, int(at / 4 % size_t(width)), int(at / 4 / size_t(width)) };
        }
    }
    return most;
}

}

TEST_F(PicturesOfPovRaysFiles, EveryTypeDecodesToTheReferencesPixels)
{
    for (const Sample& sample : Samples) {
        SCOPED_TRACE(sample.name);
        std::string file = FileOf(sample);
        std::vector<uint8_t> expected;

        if (sample.reference == Reference::Magick) {
            MagickImage magick = MagickRgba(file);
            ASSERT_TRUE(magick.ok) << magick.error;
            ASSERT_EQ(magick.width, Width);
            ASSERT_EQ(magick.height, Height);
            expected = magick.rgba;
        } else {
            MagickImage png = MagickRgba(FileOf(SampleNamed(sample.reference == Reference::Png ? "png" : "png-alpha")));
            ASSERT_TRUE(png.ok) << png.error;
            expected = png.rgba;
        }

        Picture picture;
        PictureReader reader;
        ASSERT_EQ(reader.Read(file, 0, 0, picture), B_OK) << reader.Reason();
        EXPECT_EQ(picture.width, Width);
        EXPECT_EQ(picture.height, Height);
        EXPECT_EQ(picture.imageWidth, Width);
        EXPECT_EQ(picture.imageHeight, Height);
        ASSERT_EQ(picture.rgba.size(), expected.size());
        Difference most = Compare(picture.rgba, expected, Width);
        EXPECT_LE(most.colour, sample.tolerance) << "at " << most.x << ", " << most.y;
        EXPECT_LE(most.alpha, sample.tolerance) << "at " << most.x << ", " << most.y;

        // Fitted into a room, the picture is as large as fits with the
        // image's aspect: 60 by 40 in 60 by 45, from whichever type.
        Picture small;
        ASSERT_EQ(reader.Read(file, 60, 45, small), B_OK) << reader.Reason();
        EXPECT_EQ(small.width, 60);
        EXPECT_EQ(small.height, 40);
        EXPECT_EQ(small.imageWidth, Width);
        EXPECT_EQ(small.rgba.size(), size_t(60 * 40 * 4));
    }
}

namespace {

uint32_t Crc(const std::string& bytes)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string BigEndian(uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

std::string LittleEndian(uint32_t value)
{
    return { char(value), char(value >> 8), char(value >> 16), char(value >> 24) };
}

// A PNG's IHDR chunk made again with this size, its checksum right.
std::string WithPngSize(const std::string& png, uint32_t width, uint32_t height)
{
    std::string data = png.substr(16, 13);
    data.replace(0, 8, BigEndian(width) + BigEndian(height));
    std::string chunk = "IHDR" + data;
    return png.substr(0, 8) + BigEndian(13) + chunk + BigEndian(Crc(chunk)) + png.substr(33);
}

std::string Half(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

std::string FirstIdatByteTurned(const std::string& png)
{
    std::string damaged = png;
    size_t idat = damaged.find("IDAT");
    damaged[idat + 10] ^= 0x10;
    return damaged;
}

// The BMP header of a fuzzer's find: its information header said to be
// 0xfffffffc bytes long, which 14 more wrap around to 10, within the 18
// bytes at which the pixels are said to start.
std::string WrappingBmpHeader(const std::string&)
{
    return "BM" + LittleEndian(18) + LittleEndian(0) + LittleEndian(18) + LittleEndian(0xfffffffc);
}

}

TEST_F(PicturesOfPovRaysFiles, DamagedAndHostileFilesGiveNoPictureAndSayWhy)
{
    struct Case {
        const char* what;
        const char* sample;  // whose file is damaged
        std::function<std::string(const std::string&)> damage;
        status_t status;
        std::string reason;
    };
    const Case cases[] = {
        { "empty", "png", [](const std::string&) { return std::string(); }, B_BAD_DATA,
            "is no image of a type POV-Ray writes" },
        { "text", "png", [](const std::string&) { return std::string("a note, not a picture\n"); }, B_BAD_DATA,
            "is no image of a type POV-Ray writes" },
        { "png cut short", "png", Half, B_BAD_DATA, "ends too early" },
        // Its data does not inflate, before its checksum is even read.
        { "png with a damaged row", "png", FirstIdatByteTurned, B_BAD_DATA, "is damaged: IDAT: " },
        { "png a billion pixels wide", "png", [](const std::string& png) { return WithPngSize(png, 1000000000, 60); },
            B_BAD_DATA, "is damaged: Invalid IHDR data" },
        { "jpeg cut short", "jpeg", Half, B_BAD_DATA, "ends too early" },
        { "jpeg with its start only", "jpeg", [](const std::string& jpeg) { return jpeg.substr(0, 3) + "\x01\x02"; },
            B_BAD_DATA, "ends too early" },
        { "targa cut short", "targa", Half, B_BAD_DATA, "ends too early" },
        { "targa rle cut short", "targa-rle", Half, B_BAD_DATA, "ends too early" },
        { "targa of no pixels", "targa",
            [](const std::string& targa) { return targa.substr(0, 12) + std::string(4, '\0') + targa.substr(16); },
            B_BAD_DATA, "is an empty Targa image" },
        { "bmp cut short", "bmp", Half, B_BAD_DATA, "ends too early" },
        { "bmp whose header wraps around", "bmp", WrappingBmpHeader, B_BAD_DATA,
            "is damaged: its pixel data is not where its header says" },
        { "bmp two billion pixels wide", "bmp",
            [](const std::string& bmp) { return bmp.substr(0, 18) + LittleEndian(0x7fffffff) + bmp.substr(22); },
            B_NOT_SUPPORTED, "is too wide to be read" },
        { "ppm cut short", "ppm", Half, B_BAD_DATA, "ends too early" },
        { "ppm of text samples", "ppm", [](const std::string&) { return std::string("P3\n2 1\n255\n1 2 3 4 5 6\n"); },
            B_NOT_SUPPORTED, "is a PPM image of a kind other than binary P6 or P5" },
        { "ppm whose samples go up to 0", "ppm", [](const std::string&) { return std::string("P6\n2 1\n0\n"); },
            B_BAD_DATA, "is damaged: its header holds no valid size" },
        { "hdr cut short", "hdr", Half, B_BAD_DATA, "ends too early" },
        { "hdr by columns", "hdr",
            [](const std::string&) { return std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n+X 60 -Y 90\n"); },
            B_NOT_SUPPORTED, "stores its pixels in an order other than row by row from the left" },
        { "hdr whose run goes past the edge", "hdr",
            [](const std::string&) {
                return std::string("#?RADIANCE\n\n-Y 1 +X 8\n\x02\x02\x00\x08\xff\x10", 28);
            },
            B_BAD_DATA, "is damaged: its scanline 1 runs past the image's edge" },
        { "exr cut short", "exr", Half, B_BAD_DATA, "is damaged: the block of row " },
        { "exr of its magic number only", "exr", [](const std::string& exr) { return exr.substr(0, 4); }, B_BAD_DATA,
            "ends too early" },
        { "exr cut in its header", "exr", [](const std::string& exr) { return exr.substr(0, 40); }, B_BAD_DATA,
            "is damaged: its header cannot be read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sample& sample = SampleNamed(c.sample);
        std::string damaged = folder / (std::string("damaged.") + sample.extension);
        WriteFile(damaged, c.damage(ReadFile(FileOf(sample))));
        Picture picture;
        picture.width = -1;
        PictureReader reader;
        EXPECT_EQ(reader.Read(damaged, 60, 45, picture), c.status);
        EXPECT_EQ(reader.Reason().substr(0, c.reason.size()), c.reason) << reader.Reason();
        EXPECT_EQ(picture.width, -1) << "a failed read leaves the picture alone";
    }

    PictureReader reader;
    Picture picture;
    EXPECT_EQ(reader.Read(folder / "missing.png", 60, 45, picture), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(reader.Reason(), "cannot be opened: No such file or directory");
}
