// Band files rendered by the real POV-Ray 3.7 and joined into one image.
//
// Every test of the suite uses one set of renders, made once: a whole image
// and its bands for each type. The suite runs in one process (see
// CMakeLists.txt), so POV-Ray runs about fifty times, not fifty times a test.
#include "image/JoinBands.h"
#include "cluster/BandPlan.h"

#include "kit/kernel/OS.h"

#include "BandTesting.h"
#include "TestFiles.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace band_testing;
using testing_support::ReadFile;
using testing_support::TemporaryFolder;
using testing_support::Watchdog;
using testing_support::WriteFile;

namespace {

// Reflecting spheres over a fine checker, under an empty sky: anti-aliasing
// changes many pixels, and with +UA the sky is transparent. The upper rows
// start with a black wall and end with a lit one, so a row's first pixel
// is often unlike the last pixel of the row above, and like that of the
// black rows outside a band. 100 rows put the last ones in a short block.
const char* const BandScene = R"(
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 2, -6> look_at <0, 0, 0> }
light_source { <4, 6, -3> color rgb 1 }
#declare I = 0;
#while (I < 7)
  sphere { <I - 3, 0, mod(I, 3)>, 0.45
    pigment { color rgb <1, 0.3 + I * 0.1, 0.2> } finish { reflection 0.4 phong 0.8 } }
  #declare I = I + 1;
#end
plane { y, -0.5 pigment { checker color rgb 1 color rgb 0.1 scale 0.15 } }
box { <-40, -1, 2>, <-3.9, 40, 3> pigment { color rgb 0 } finish { ambient 0 diffuse 0 } }
box { <3.9, -1, 2>, <40, 40, 3> pigment { color rgb <0.9, 0.8, 0.3> } }
)";

constexpr int32 Height = 100;

uint32_t LittleEndian32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8
        | uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint16_t LittleEndian16(const std::string& bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// Where the pixels of an uncompressed file of POV-Ray's start and end.
struct DataRange {
    size_t start = 0;
    size_t end = 0;
};
using DataRangeOf = DataRange (*)(const std::string& bytes);

DataRange PpmData(const std::string& bytes)
{
    // The header ends with the line of the largest sample.
    for (const char* maximum : { "\n255\n", "\n65535\n" }) {
        size_t at = bytes.find(maximum);
        if (at != std::string::npos)
            return { at + std::strlen(maximum), bytes.size() };
    }
    return {};
}

DataRange BmpData(const std::string& bytes)
{
    return { LittleEndian32(bytes, 10), bytes.size() };
}

DataRange TargaData(const std::string& bytes)
{
    size_t start = 18 + uint8_t(bytes[0]);
    return { start, start + size_t(LittleEndian16(bytes, 12)) * LittleEndian16(bytes, 14) * (uint8_t(bytes[16]) / 8) };
}

DataRange HdrData(const std::string& bytes)
{
    size_t line = bytes.find("\n-Y ");
    return { bytes.find('\n', line + 1) + 1, bytes.size() };
}

struct Variant {
    const char* name;
    std::vector<std::string> options;
    OutputFormat format;
    const char* extension;
    int32 width;
    int32 tasks;
    DataRangeOf dataRange;  // null for compressed pixels
};

// Each type with each of its pixel sizes, in two to four bands.
const Variant Variants[] = {
    { "png", { "+FN" }, OutputFormat::Png, "png", 96, 4, nullptr },
    { "png16", { "+FN16" }, OutputFormat::Png, "png", 96, 3, nullptr },
    { "png-alpha", { "+FN", "+UA" }, OutputFormat::Png, "png", 96, 3, nullptr },
    { "targa-rle", { "+FC" }, OutputFormat::TargaRle, "tga", 96, 4, nullptr },
    { "targa-rle-alpha", { "+FC", "+UA" }, OutputFormat::TargaRle, "tga", 96, 2, nullptr },
    { "targa", { "+FT" }, OutputFormat::Targa, "tga", 96, 3, TargaData },
    { "ppm", { "+FP" }, OutputFormat::Ppm, "ppm", 96, 4, PpmData },
    { "ppm16", { "+FP16" }, OutputFormat::Ppm, "ppm", 96, 2, PpmData },
    { "bmp", { "+FB" }, OutputFormat::Bmp, "bmp", 96, 3, BmpData },
    { "bmp-alpha", { "+FB", "+UA" }, OutputFormat::Bmp, "bmp", 96, 2, BmpData },
    { "hdr", { "+FH" }, OutputFormat::RadianceHdr, "hdr", 96, 4, HdrData },
    // Too narrow for run-length scanlines: POV-Ray writes them flat.
    { "hdr-narrow", { "+FH" }, OutputFormat::RadianceHdr, "hdr", 6, 3, HdrData },
    // Compressed in blocks of 16 rows, which the bands begin and end with.
    { "exr", { "+FE" }, OutputFormat::OpenExr, "exr", 96, 4, nullptr },
    { "exr-alpha", { "+FE", "+UA" }, OutputFormat::OpenExr, "exr", 96, 3, nullptr },
    // Rendered in bands as PNG, and encoded once.
    { "jpeg", { "+FJ" }, OutputFormat::Jpeg, "jpg", 96, 4, nullptr },
    { "jpeg-alpha", { "+FJ", "+UA" }, OutputFormat::Jpeg, "jpg", 96, 3, nullptr },
};

const Variant& VariantNamed(const std::string& name)
{
    for (const Variant& variant : Variants) {
        if (variant.name == name)
            return variant;
    }
    std::abort();
}

// Bands that start inside render blocks, in PPM.
const RowBand Misaligned[] = { { 1, 30 }, { 31, 60 }, { 61, 100 } };

std::string BandFolder(const std::string& base, const RowBand& rows)
{
    return base + "/rows-" + std::to_string(rows.first) + "-" + std::to_string(rows.last);
}

// The file a run writes into its folder: POV-Ray names it after the scene.
std::string ImageIn(const std::string& folder, const char* extension)
{
    return folder + "/band." + extension;
}

// The extension of a variant's band files: a JPEG's bands are PNG.
const char* BandExtension(const Variant& variant)
{
    return variant.format == OutputFormat::Jpeg ? "png" : variant.extension;
}

// A JPEG file without its comment segments (which hold the render's date).
std::string WithoutComments(const std::string& bytes)
{
    std::string kept = bytes.substr(0, 2);
    size_t at = 2;
    while (at + 4 <= bytes.size() && uint8_t(bytes[at]) == 0xff) {
        uint8_t marker = uint8_t(bytes[at + 1]);
        size_t length = size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
        if (marker == 0xda)
            return kept + bytes.substr(at);  // the scan, to the end
        if (marker != 0xfe)
            kept += bytes.substr(at, 2 + length);
        at += 2 + length;
    }
    return "";
}

std::string CommentOf(const std::string& bytes)
{
    size_t at = 2;
    while (at + 4 <= bytes.size() && uint8_t(bytes[at]) == 0xff && uint8_t(bytes[at + 1]) != 0xda) {
        size_t length = size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
        if (uint8_t(bytes[at + 1]) == 0xfe)
            return bytes.substr(at + 4, length - 2);
        at += 2 + length;
    }
    return "";
}

std::string WithoutIdat(const std::vector<PngChunk>& chunks)
{
    std::string kept;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type != "IDAT")
            kept += chunk.bytes;
    }
    return kept;
}

class RealPovRayBands : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Watchdog watchdog("rendering the bands", std::chrono::seconds(120));
        renders = std::make_unique<TemporaryFolder>();
        std::string scene = *renders / "band.pov";
        WriteFile(scene, BandScene);
        std::vector<PovRayRun> runs;
        for (const Variant& variant : Variants) {
            std::string base = *renders / variant.name;
            runs.push_back(RunOf(variant, base + "/whole", nullptr));
            for (const RowBand& rows : BandPlan(Height, variant.tasks).Bands())
                runs.push_back(RunOf(variant, BandFolder(base, rows), &rows));
        }
        for (const RowBand& rows : Misaligned)
            runs.push_back(RunOf(VariantNamed("ppm"), BandFolder(*renders / "misaligned", rows), &rows));
        RenderAll(scene, runs);
        for (const PovRayRun& run : runs) {
            if (run.status != 0)
                renderFailure += run.outputFolder + ": " + std::to_string(run.status) + "\n" + run.errors;
        }
    }

    static void TearDownTestSuite() { renders.reset(); }

    void SetUp() override { ASSERT_EQ(renderFailure, ""); }

    // A run at the variant's size with anti-aliasing method 1, into a new
    // folder of its own (POV-Ray keeps its state file in the output folder).
    static PovRayRun RunOf(const Variant& variant, const std::string& outputFolder, const RowBand* rows)
    {
        std::filesystem::create_directories(outputFolder);
        PovRayRun run;
        run.options = { "+W" + std::to_string(variant.width), "+H" + std::to_string(Height), "+A0.3" };
        run.options.insert(run.options.end(), variant.options.begin(), variant.options.end());
        if (rows) {
            // As a cluster task renders its band.
            for (const std::string& option : BandPlan::BandOptions(variant.format))
                run.options.push_back(option);
            run.options.push_back(rows->StartOption());
            run.options.push_back(rows->EndOption());
        }
        run.outputFolder = outputFolder;
        return run;
    }

    static std::string Whole(const Variant& variant)
    {
        return ImageIn(*renders / variant.name + "/whole", variant.extension);
    }

    static std::vector<BandFile> BandsOf(const Variant& variant)
    {
        std::vector<BandFile> bands;
        for (const RowBand& rows : BandPlan(Height, variant.tasks).Bands())
            bands.push_back({ ImageIn(BandFolder(*renders / variant.name, rows), BandExtension(variant)), rows });
        return bands;
    }

    static std::unique_ptr<TemporaryFolder> renders;
    static std::string renderFailure;

    Watchdog watchdog { "joining bands", std::chrono::seconds(60) };
    TemporaryFolder folder;
};

std::unique_ptr<TemporaryFolder> RealPovRayBands::renders;
std::string RealPovRayBands::renderFailure;

}

TEST_F(RealPovRayBands, JoinedBandsHaveTheWholeRendersPixelsAndTheFirstBandsEverythingElse)
{
    for (const Variant& variant : Variants) {
        SCOPED_TRACE(variant.name);
        std::vector<BandFile> bands = BandsOf(variant);
        std::string whole = Whole(variant);
        const std::string& first = bands.front().path;
        std::string output = folder / variant.name;
        std::filesystem::create_directories(output);
        // The image of an earlier render is there, and is replaced.
        std::string joined = ImageIn(output, variant.extension);
        WriteFile(joined, "an earlier render");

        JoinResult result = JoinBands(variant.format, bands, joined);
        ASSERT_EQ(result.status, B_OK) << result.reason;
        EXPECT_EQ(result.reason, "");
        EXPECT_EQ(EntryNames(output), std::vector<std::string> { std::string("band.") + variant.extension });

        if (variant.format == OutputFormat::OpenExr) {
            // ImageMagick reads no OpenEXR here; OpenEXR's own library does.
            std::string error;
            std::vector<uint16_t> pixels = ExrPixels(joined, &error);
            EXPECT_FALSE(pixels.empty()) << error;
            EXPECT_TRUE(pixels == ExrPixels(whole));
        } else {
            EXPECT_EQ(DifferingPixels(whole, joined), "0");
            std::vector<std::string> properties = PropertiesOf({ joined, whole });
            ASSERT_EQ(properties.size(), 2u);
            EXPECT_EQ(properties[0], properties[1]);
        }

        std::string joinedBytes = ReadFile(joined);
        std::string firstBytes = ReadFile(first);
        std::string wholeBytes = ReadFile(whole);
        if (variant.dataRange) {
            // The pixels are the whole render's bytes, all else the first
            // band's, dates and all.
            DataRange inFirst = variant.dataRange(firstBytes);
            DataRange inWhole = variant.dataRange(wholeBytes);
            DataRange inJoined = variant.dataRange(joinedBytes);
            ASSERT_GT(inFirst.end, inFirst.start);
            auto pixels = [](const std::string& bytes, DataRange range) {
                return bytes.substr(range.start, range.end - range.start);
            };
            EXPECT_TRUE(pixels(joinedBytes, inJoined) == pixels(wholeBytes, inWhole));
            EXPECT_EQ(joinedBytes.substr(0, inJoined.start), firstBytes.substr(0, inFirst.start));
            EXPECT_TRUE(joinedBytes.substr(inJoined.end) == firstBytes.substr(inFirst.end));
        } else if (variant.format == OutputFormat::Jpeg) {
            // The very file POV-Ray wrote for the whole image, but for the
            // render's date in the comment, which is the first band's.
            EXPECT_TRUE(WithoutComments(joinedBytes) == WithoutComments(wholeBytes));
            EXPECT_NE(WithoutComments(joinedBytes), "");
            std::string comment = CommentOf(joinedBytes);
            std::string wholeComment = CommentOf(wholeBytes);
            EXPECT_EQ(comment.substr(0, 13), "Render Date: ");
            EXPECT_EQ(comment.substr(comment.find('\n')), wholeComment.substr(wholeComment.find('\n')));
        } else if (variant.format == OutputFormat::OpenExr) {
            // The first band's header, every attribute as it was (and the
            // part's type, which OpenEXR's library always writes), then the
            // blocks of the bands: the very bytes of the whole render's,
            // compressed alike.
            std::vector<std::string> header = ExrHeader(joined);
            ASSERT_FALSE(header.empty());
            auto size = [](const std::vector<std::string>& parts) {
                size_t bytes = 8 + 1;
                for (size_t i = 1; i < parts.size(); i++)
                    bytes += parts[i].size();
                return bytes;
            };
            size_t joinedHeader = size(header);
            header.erase(std::remove_if(header.begin(), header.end(),
                             [](const std::string& part) { return part.rfind(std::string("type\0", 5), 0) == 0; }),
                header.end());
            EXPECT_EQ(header, ExrHeader(first));
            size_t table = (Height + 15) / 16 * 8;
            EXPECT_TRUE(joinedBytes.substr(joinedHeader + table) == wholeBytes.substr(size(ExrHeader(whole)) + table));
        } else if (variant.format == OutputFormat::Png) {
            std::vector<PngChunk> chunks = PngChunks(joined);
            ASSERT_FALSE(chunks.empty());
            EXPECT_EQ(chunks.front().type, "IHDR");
            EXPECT_EQ(chunks.back().type, "IEND");
            EXPECT_EQ(WithoutIdat(chunks), WithoutIdat(PngChunks(first)));
        } else {
            // RLE Targa: the header as it was, and the extension area and
            // footer after the new image data, the footer pointing at it.
            constexpr size_t Footer = 26;
            constexpr size_t Extension = 495;
            ASSERT_GT(joinedBytes.size(), 18 + Extension + Footer);
            EXPECT_EQ(joinedBytes.substr(0, 18), firstBytes.substr(0, 18));
            ASSERT_EQ(LittleEndian32(firstBytes, firstBytes.size() - Footer), firstBytes.size() - Footer - Extension);
            EXPECT_EQ(LittleEndian32(joinedBytes, joinedBytes.size() - Footer), joinedBytes.size() - Footer - Extension);
            EXPECT_EQ(joinedBytes.substr(joinedBytes.size() - Footer - Extension, Extension),
                firstBytes.substr(firstBytes.size() - Footer - Extension, Extension));
            EXPECT_EQ(joinedBytes.substr(joinedBytes.size() - Footer + 4),
                firstBytes.substr(firstBytes.size() - Footer + 4));
        }
        if (variant.format == OutputFormat::RadianceHdr) {
            // ImageMagick clips bright pixels; the test's own decoder does not.
            Rgbe decoded = DecodeHdr(joined);
            ASSERT_TRUE(decoded.ok);
            EXPECT_TRUE(decoded.pixels == DecodeHdr(whole).pixels);
        }
    }
}

TEST_F(RealPovRayBands, OldStyleHdrRunsAreDecodedWithTheRowAboveInTheirOwnFile)
{
    // An old-style run may repeat the last pixel of the row before, which in
    // a band file is a black row outside the band: copied as it is, the
    // scanline would repeat the pixel of another band's row.
    for (const char* name : { "hdr", "hdr-narrow" }) {
        SCOPED_TRACE(name);
        const Variant& variant = VariantNamed(name);
        std::string output = folder / name;
        std::filesystem::create_directories(output);
        std::vector<BandFile> bands = BandsOf(variant);
        Rgbe whole = DecodeHdr(Whole(variant));
        ASSERT_TRUE(whole.ok);
        bool repeatsAcrossABand = false;
        for (BandFile& band : bands) {
            Rgbe decoded = DecodeHdr(band.path);
            ASSERT_TRUE(decoded.ok);
            std::string oldStyle = OldStyleHdr(decoded);
            ASSERT_NE(oldStyle, "");
            band.path = output + "/rows-" + std::to_string(band.rows.first) + ".hdr";
            WriteFile(band.path, oldStyle);
            // The first pixel of the band repeats the last one above it in
            // the band's file, unlike the one above it in the image.
            if (band.rows.first > 1) {
                size_t row = size_t(band.rows.first - 1) * whole.width * 4;
                auto pixel = [](const std::vector<uint8_t>& pixels, size_t at) {
                    return std::vector<uint8_t>(pixels.begin() + at, pixels.begin() + at + 4);
                };
                repeatsAcrossABand |= pixel(decoded.pixels, row) == pixel(decoded.pixels, row - 4)
                    && pixel(whole.pixels, row - 4) != pixel(decoded.pixels, row - 4);
            }
        }
        ASSERT_TRUE(repeatsAcrossABand) << "the scene no longer shows the case";

        std::string joined = output + "/band.hdr";
        JoinResult result = JoinBands(OutputFormat::RadianceHdr, bands, joined);
        ASSERT_EQ(result.status, B_OK) << result.reason;
        Rgbe decoded = DecodeHdr(joined);
        ASSERT_TRUE(decoded.ok);
        EXPECT_TRUE(decoded.pixels == whole.pixels);
        std::string bytes = ReadFile(joined);
        DataRange data = HdrData(bytes);
        if (variant.width >= 8) {
            // Written anew as run-length scanlines, which stand on their own.
            EXPECT_EQ(bytes.substr(data.start, 2), "\2\2");
        } else {
            EXPECT_EQ(data.end - data.start, size_t(variant.width) * Height * 4);
        }
    }
}

TEST_F(RealPovRayBands, BandsThatStartInsideABlockDifferFromTheWholeRender)
{
    // The rows of the bands are all there, but the bands' render blocks lie
    // elsewhere than the whole image's, and anti-aliasing gives other pixels
    // on their edges. This is why a plan starts every band at row 32k + 1.
    std::vector<BandFile> bands;
    for (const RowBand& rows : Misaligned)
        bands.push_back({ ImageIn(BandFolder(*renders / "misaligned", rows), "ppm"), rows });
    std::string joined = folder / "band.ppm";
    JoinResult result = JoinBands(OutputFormat::Ppm, bands, joined);
    ASSERT_EQ(result.status, B_OK) << result.reason;
    std::string differing = DifferingPixels(Whole(VariantNamed("ppm")), joined);
    EXPECT_NE(differing, "0");
    EXPECT_EQ(differing.find("failed"), std::string::npos) << differing;
}

TEST_F(RealPovRayBands, EveryPngFilterTypeIsUndone)
{
    // POV-Ray picks a filter for each row, and filter 0 only for the black
    // rows outside a band; written again with one filter for all rows, each
    // type is sure to be undone, at three, four and six bytes a pixel.
    for (const char* name : { "png", "png-alpha", "png16" }) {
        const Variant& variant = VariantNamed(name);
        for (int filter = 0; filter <= 4; filter++) {
            SCOPED_TRACE(std::string(name) + " filter " + std::to_string(filter));
            std::string output = folder / (std::string(name) + "-" + std::to_string(filter));
            std::filesystem::create_directories(output);
            std::vector<BandFile> bands = BandsOf(variant);
            for (BandFile& band : bands) {
                std::string rewritten = output + "/rows-" + std::to_string(band.rows.first) + ".png";
                ASSERT_TRUE(RewritePng(band.path, rewritten, filter));
                ASSERT_EQ(PngFilterTypes(rewritten, band.rows), std::set<int> { filter });
                band.path = rewritten;
            }
            std::string joined = output + "/band.png";
            JoinResult result = JoinBands(OutputFormat::Png, bands, joined);
            ASSERT_EQ(result.status, B_OK) << result.reason;
            std::string pixels = PngPixels(joined);
            EXPECT_FALSE(pixels.empty());
            EXPECT_TRUE(pixels == PngPixels(Whole(variant)));
        }
    }
}

TEST_F(RealPovRayBands, RleTargaPacketsThatRunOnIntoTheNextRowAreDecoded)
{
    // POV-Ray ends its packets with the row; other writers need not.
    for (const char* name : { "targa-rle", "targa-rle-alpha" }) {
        SCOPED_TRACE(name);
        const Variant& variant = VariantNamed(name);
        std::string output = folder / name;
        std::filesystem::create_directories(output);
        std::vector<BandFile> bands = BandsOf(variant);
        for (BandFile& band : bands) {
            std::string rewritten = output + "/rows-" + std::to_string(band.rows.first) + ".tga";
            ASSERT_GT(RewriteTargaAcrossRows(band.path, rewritten), 0);
            band.path = rewritten;
        }
        std::string joined = output + "/band.tga";
        JoinResult result = JoinBands(variant.format, bands, joined);
        ASSERT_EQ(result.status, B_OK) << result.reason;
        EXPECT_EQ(DifferingPixels(Whole(variant), joined), "0");
    }
}

TEST_F(RealPovRayBands, GreyPngBandsOfOtherWritersAreJoinedAndInterlacedOnesRefused)
{
    // ImageMagick writes the bands again in grey, which POV-Ray does not;
    // the joined image has the pixels of the whole render written the same
    // way.
    struct Case {
        const char* name;
        const char* variant;
        std::vector<std::string> options;
        int colourType;
    };
    const Case cases[] = {
        { "grey", "png", { "-colorspace", "Gray", "-define", "png:color-type=0", "-define", "png:bit-depth=8" }, 0 },
        { "grey16", "png16", { "-colorspace", "Gray", "-define", "png:color-type=0", "-define", "png:bit-depth=16" }, 0 },
        { "grey-alpha", "png-alpha", { "-colorspace", "Gray", "-define", "png:color-type=4" }, 4 },
    };
    std::vector<std::vector<std::string>> conversions;
    for (const Case& c : cases) {
        const Variant& variant = VariantNamed(c.variant);
        std::string output = folder / c.name;
        std::filesystem::create_directories(output);
        std::vector<std::string> files = { Whole(variant) };
        for (const BandFile& band : BandsOf(variant))
            files.push_back(band.path);
        for (size_t i = 0; i < files.size(); i++) {
            std::vector<std::string> arguments = { files[i] };
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            arguments.push_back(output + "/" + std::to_string(i) + ".png");
            conversions.push_back(arguments);
        }
    }
    ASSERT_EQ(ConvertAll(conversions), "");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output = folder / c.name;
        std::vector<BandFile> bands = BandsOf(VariantNamed(c.variant));
        for (size_t i = 0; i < bands.size(); i++)
            bands[i].path = output + "/" + std::to_string(i + 1) + ".png";
        ASSERT_EQ(PngColourType(bands[1].path), c.colourType);
        std::string joined = output + "/band.png";
        JoinResult result = JoinBands(OutputFormat::Png, bands, joined);
        ASSERT_EQ(result.status, B_OK) << result.reason;
        EXPECT_EQ(DifferingPixels(output + "/0.png", joined), "0");
        std::vector<std::string> properties = PropertiesOf({ joined, output + "/0.png" });
        ASSERT_EQ(properties.size(), 2u);
        EXPECT_EQ(properties[0], properties[1]);
    }

    // Interlaced rows are not stored one after the other: refused.
    std::vector<BandFile> bands = BandsOf(VariantNamed("png"));
    std::string interlaced = folder / "interlaced.png";
    ASSERT_EQ(ConvertAll({ { bands[2].path, "-interlace", "PNG", interlaced } }), "");
    bands[2].path = interlaced;
    std::string joined = folder / "band.png";
    JoinResult result = JoinBands(OutputFormat::Png, bands, joined);
    EXPECT_EQ(result.status, B_NOT_SUPPORTED);
    EXPECT_EQ(result.reason, "The band file \"" + interlaced + "\" (rows 65 to 96) is interlaced, and the rows of an "
        "interlaced PNG image cannot be joined.");
    EXPECT_FALSE(testing_support::Exists(joined));
}

namespace {

std::string Truncated(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

// The middle byte of the first IDAT chunk's data turned over.
std::string IdatByteFlipped(const std::string& bytes)
{
    std::string damaged = bytes;
    size_t idat = damaged.find("IDAT");
    size_t length = uint32_t(uint8_t(damaged[idat - 4])) << 24 | uint32_t(uint8_t(damaged[idat - 3])) << 16
        | uint32_t(uint8_t(damaged[idat - 2])) << 8 | uint8_t(damaged[idat - 1]);
    damaged[idat + 4 + length / 2] ^= 0x10;
    return damaged;
}

std::string WithoutIend(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() - 12);
}

std::string Empty(const std::string&)
{
    return "";
}

}

TEST_F(RealPovRayBands, DamagedBandFilesAreNamedAndLeaveNoImageBehind)
{
    // One folder for every case, with the image of an earlier render in it,
    // as a user's folder would have: a failed join touches neither.
    std::string output = folder / "out";
    std::filesystem::create_directories(output);
    for (const char* extension : { "png", "tga", "ppm", "bmp", "hdr" })
        WriteFile(ImageIn(output, extension), std::string("an earlier ") + extension);
    std::vector<std::string> names = EntryNames(output);

    struct Case {
        const char* variant;
        size_t band;  // which band file, from the top
        std::string (*damage)(const std::string& bytes);  // null: the file is missing
        status_t status;
        const char* reason;  // what follows the band file's name and rows
    };
    const Case cases[] = {
        { "png", 3, Truncated, B_BAD_DATA, "ends too early" },
        { "png", 0, Truncated, B_BAD_DATA, "ends too early" },
        { "png", 1, IdatByteFlipped, B_BAD_DATA, "is damaged: the checksum of its IDAT chunk is wrong" },
        // Past the rows the join takes from it, and still noticed.
        { "png", 1, WithoutIend, B_BAD_DATA, "ends too early" },
        { "png", 2, Empty, B_BAD_DATA, "is not a PNG image" },
        { "png", 2, nullptr, B_ENTRY_NOT_FOUND, "cannot be opened: No such file or directory" },
        { "targa-rle", 3, Truncated, B_BAD_DATA, "ends too early" },
        { "targa-rle", 1, Empty, B_BAD_DATA, "is not a Targa image" },
        { "targa", 2, Truncated, B_BAD_DATA, "ends too early" },
        { "ppm", 1, Truncated, B_BAD_DATA, "ends too early" },
        { "ppm", 2, Empty, B_BAD_DATA, "is not a PPM image" },
        // Stored from the bottom up: the last band is read first.
        { "bmp", 0, Truncated, B_BAD_DATA, "ends too early" },
        { "bmp", 2, Empty, B_BAD_DATA, "is not a BMP image" },
        { "hdr", 3, Truncated, B_BAD_DATA, "ends too early" },
        { "hdr", 1, Empty, B_BAD_DATA, "is not a Radiance HDR image" },
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        const Variant& variant = VariantNamed(c.variant);
        SCOPED_TRACE(std::string(c.variant) + " band " + std::to_string(c.band));
        std::vector<BandFile> bands = BandsOf(variant);
        BandFile& damaged = bands[c.band];
        std::string copy = folder / ("damaged-" + std::to_string(i));
        if (c.damage)
            WriteFile(copy, c.damage(ReadFile(damaged.path)));
        damaged.path = copy;

        std::string joined = ImageIn(output, variant.extension);
        JoinResult result = JoinBands(variant.format, bands, joined);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, "The band file \"" + copy + "\" (rows " + std::to_string(damaged.rows.first) + " to "
            + std::to_string(damaged.rows.last) + ") " + c.reason + ".");
        EXPECT_EQ(ReadFile(joined), std::string("an earlier ") + variant.extension);
        EXPECT_EQ(EntryNames(output), names);
    }
}

TEST_F(RealPovRayBands, BandsThatDoNotMakeOneImageAreRefused)
{
    std::vector<BandFile> png = BandsOf(VariantNamed("png"));  // 1-32, 33-64, 65-96, 97-100
    std::vector<BandFile> png16 = BandsOf(VariantNamed("png16"));  // 1-32, 33-64, 65-100
    std::string ppm = BandsOf(VariantNamed("ppm"))[1].path;
    std::vector<BandFile> exr = BandsOf(VariantNamed("exr"));  // 1-32, 33-64, 65-96, 97-100
    auto in = [](const BandFile& band, int32 first, int32 last) { return BandFile { band.path, { first, last } }; };
    auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
    std::string output = folder / "out";
    std::filesystem::create_directories(output);
    std::string joined = output + "/band.png";

    struct Case {
        const char* name;
        OutputFormat format;
        std::vector<BandFile> bands;
        std::string imagePath;
        status_t status;
        std::string reason;
    };
    const Case cases[] = {
        { "gap", OutputFormat::Png, { png[0], png[2], png[3] }, joined, B_BAD_VALUE, "No band holds rows 33 to 64." },
        { "overlap", OutputFormat::Png, { png[0], png[1], in(png[2], 60, 96), png[3] }, joined, B_BAD_VALUE,
            "The band files " + quoted(png[1].path) + " and " + quoted(png[2].path) + " both hold rows 60 to 64." },
        { "short", OutputFormat::Png, { png[0], png[1] }, joined, B_BAD_VALUE,
            "The band files hold rows 1 to 64, but the image " + quoted(png[0].path) + " has 100 rows." },
        { "beyond", OutputFormat::Png, { png[0], png[1], png[2], in(png[3], 97, 120) }, joined, B_BAD_VALUE,
            "The band files hold rows 1 to 120, but the image " + quoted(png[0].path) + " has 100 rows." },
        { "not from row 1", OutputFormat::Png, { png[1], png[2], png[3] }, joined, B_BAD_VALUE,
            "No band holds rows 1 to 32." },
        { "no bands", OutputFormat::Png, {}, joined, B_BAD_VALUE, "There are no bands to join." },
        { "other depth", OutputFormat::Png, { png[0], png[1], png16[2] }, joined, B_MISMATCHED_VALUES,
            "The band file " + quoted(png16[2].path) + " (rows 65 to 100) is 96 x 100, 16-bit RGB PNG, unlike "
                + quoted(png[0].path) + ", which is 96 x 100, 8-bit RGB PNG." },
        { "other type", OutputFormat::Png, { png[0], in({ ppm, {} }, 33, 64), png[2], png[3] }, joined, B_BAD_DATA,
            "The band file " + quoted(ppm) + " (rows 33 to 64) is not a PNG image." },
        { "jpeg of 16-bit bands", OutputFormat::Jpeg, png16, output + "/band.jpg", B_MISMATCHED_VALUES,
            "The band file " + quoted(png16[0].path) + " (rows 1 to 32) is 96 x 100, 16-bit RGB PNG, and a JPEG image "
                "is made of 8-bit RGB PNG bands." },
        { "openexr from png", OutputFormat::OpenExr, png, output + "/band.exr", B_BAD_DATA,
            "The band file " + quoted(png[0].path) + " (rows 1 to 32) is not an OpenEXR image." },
        { "openexr between its blocks", OutputFormat::OpenExr, { in(exr[0], 1, 40), in(exr[1], 41, 64), exr[2], exr[3] },
            output + "/band.exr", B_NOT_SUPPORTED, "The band file " + quoted(exr[0].path) + " (rows 1 to 40) keeps "
                "its rows in blocks of 16, and the band does not begin and end with one." },
        { "no folder", OutputFormat::Png, png, folder / "gone/band.png", B_ENTRY_NOT_FOUND,
            "The image " + quoted(folder / "gone/band.png") + " cannot be joined: its temporary file "
                + "\"" + folder / "gone/.band.png.joining-" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinResult result = JoinBands(c.format, c.bands, c.imagePath);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason.substr(0, c.reason.size()), c.reason);
        EXPECT_TRUE(EntryNames(output).empty());
    }

    // The bands may come in any order.
    JoinResult result = JoinBands(OutputFormat::Png, { png[2], png[0], png[3], png[1] }, joined);
    ASSERT_EQ(result.status, B_OK) << result.reason;
    EXPECT_EQ(DifferingPixels(Whole(VariantNamed("png")), joined), "0");
}

TEST_F(RealPovRayBands, WhatLiesWhereTheTemporaryFileWouldGoIsNeitherWrittenThroughNorRemoved)
{
    // In a folder others can write to, a link may wait at the temporary
    // file's name; a join that crashed may have left a file there.
    std::string output = folder / "out";
    std::filesystem::create_directories(output);
    std::string victim = folder / "victim";
    WriteFile(victim, "not to be touched");
    std::string first = output + "/.band.png.joining-" + std::to_string(current_team()) + "-"
        + std::to_string(find_thread(nullptr));
    std::filesystem::create_symlink(victim, first);
    WriteFile(first + "-1", "left by a crashed join");

    std::string joined = output + "/band.png";
    JoinResult result = JoinBands(OutputFormat::Png, BandsOf(VariantNamed("png")), joined);
    ASSERT_EQ(result.status, B_OK) << result.reason;
    EXPECT_EQ(DifferingPixels(Whole(VariantNamed("png")), joined), "0");
    EXPECT_EQ(ReadFile(victim), "not to be touched");
    EXPECT_TRUE(std::filesystem::is_symlink(first));
    EXPECT_EQ(ReadFile(first + "-1"), "left by a crashed join");
    EXPECT_EQ(EntryNames(output).size(), 3u);
}
