// Measuring picture files made by ImageMagick: the kind comes from the content, and anything
// damaged or of another kind measures 0 x 0.
#include "platform/imaging/picture_measure.h"

#include <gtest/gtest.h>

#include "tool_fixtures.h"

namespace vantor::imaging {
namespace {

using testing::TempFolder;

// The width and height serve twice: as the size the tool is told to draw and as the size the
// measurement must return.
struct MadePicture {
    const char* name;                 // the file name, whose extension need not match the content
    std::vector<std::string> output;  // convert's options and output prefix, e.g. {"BMP3:"}
    int width;
    int height;
};

// Keeps failure messages down to the file name.
void PrintTo(const MadePicture& value, std::ostream* out) {
    *out << value.name;
}

class MeasureMadePicture : public ::testing::TestWithParam<MadePicture> {};

// The expected size is the one given to the drawing tool, not one read back from the file, so the
// measurement is checked against an independent source.
TEST_P(MeasureMadePicture, GivesTheSizeTheToolDrew) {
    const MadePicture& made = GetParam();
    TempFolder folder;
    const Text path = folder.file(made.name);
    std::vector<std::string> command = {"convert"};
    for (const auto& part : testing::plasmaSource(made.width, made.height)) {
        command.push_back(part);
    }
    // Passes on everything but the last entry. Writing the bound as i + 1 avoids the unsigned wrap
    // that size() - 1 would suffer on an empty list.
    for (std::size_t i = 0; i + 1 < made.output.size(); ++i) {
        command.push_back(made.output[i]);
    }
    // The format prefix and the path must form one argument, as in BMP3:/folder/full.bmp. The
    // prefix overrides the extension, which is how LOGO.BMP comes to hold a JPEG. The output list
    // needs at least this one entry.
    command.push_back(made.output.back() + path);
    testing::runToolOrFail(command);

    const PictureDimensions size = loadPicture(path);
    EXPECT_EQ(size.width, made.width);
    EXPECT_EQ(size.height, made.height);
}

// The small sizes leave rows that need padding: 33 pixels of 3 bytes take 99 bytes and are stored
// as 100, 41 pixels of four bits take 21 and are stored as 24, and 13 pixels of one bit take 2 and
// are stored as 4.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MeasureMadePicture,
    ::testing::Values(
        MadePicture{"full.bmp", {"-type", "TrueColor", "BMP3:"}, 640, 480},
        MadePicture{"v5header.bmp", {"BMP:"}, 640, 80},
        MadePicture{"os2.bmp", {"-type", "TrueColor", "BMP2:"}, 33, 7},
        MadePicture{"rle8.bmp", {"-colors", "200", "-compress", "RLE", "BMP3:"}, 640, 480},
        MadePicture{"four.bmp", {"-colors", "16", "-type", "Palette", "BMP3:"}, 41, 5},
        MadePicture{"mono.bmp", {"-monochrome", "BMP3:"}, 13, 3},
        MadePicture{"baseline.jpg", {"-quality", "75", "JPEG:"}, 640, 80},
        MadePicture{"progressive.jpg", {"-interlace", "Plane", "JPEG:"}, 640, 480},
        MadePicture{"grey.jpg", {"-colorspace", "Gray", "JPEG:"}, 99, 17},
        MadePicture{"picture.pcx", {"-colors", "256", "-type", "Palette", "PCX:"}, 640, 480},
        MadePicture{"truecolour.pcx", {"-type", "TrueColor", "PCX:"}, 77, 31},
        // Named as a BMP, holding a JPEG: measured by what it holds.
        MadePicture{"LOGO.BMP", {"JPEG:"}, 640, 480}, MadePicture{"logo.jpg", {"PCX:"}, 640, 80}),
    [](const auto& info) {
        // Test names may not contain dots, and they must stay unique after the replacement:
        // LOGO_BMP and logo_jpg do.
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// The PNG and the GIF are sound pictures of 640 x 480, so a result of 0 x 0 shows that the kind
// was refused, not that the file was unreadable.
TEST(MeasurePicture, OtherKindsAndMissingFilesMeasureNothing) {
    TempFolder folder;
    const Text png = folder.file("picture.png");
    const Text gif = folder.file("picture.bmp");  // a GIF behind a BMP name
    testing::runToolOrFail({"convert", "-size", "640x480", "xc:navy", "PNG:" + png});
    testing::runToolOrFail({"convert", "-size", "640x480", "xc:navy", "GIF:" + gif});
    const Text empty = folder.file("empty.bmp");
    testing::writeBytes(empty, {});

    // The last two paths are the empty one and the folder itself, which exists but is no file.
    for (const Text& path :
         {png, gif, empty, folder.file("missing.bmp"), Text{}, folder.path().string()}) {
        const PictureDimensions size = loadPicture(path);
        EXPECT_EQ(size.width, 0) << path;
        EXPECT_EQ(size.height, 0) << path;
    }
}

TEST(MeasurePicture, DamagedPicturesMeasureNothing) {
    TempFolder folder;
    // MIFF is ImageMagick's own format. Drawing once into it lets all three kinds start from the
    // same pixels without generating the plasma again.
    const Text source = folder.file("source.miff");
    std::vector<std::string> draw = {"convert"};
    for (const auto& part : testing::plasmaSource(640, 480)) {
        draw.push_back(part);
    }
    draw.push_back(source);
    testing::runToolOrFail(draw);

    // For each kind the whole file is measured before its cut copy, so a zero afterwards comes
    // from the cut and not from a file that could never be measured.
    for (const std::string output : {"BMP3:", "JPEG:", "PCX:"}) {
        const Text whole = folder.file("whole");
        testing::runToolOrFail({"convert", source, "-colors", "256", output + whole});
        ASSERT_EQ(loadPicture(whole).width, 640) << output;
        ByteBuffer bytes = testing::readBytes(whole);
        // Cut off the last third: the rows (or scans) that are missing make the file damaged.
        bytes.resize(bytes.size() * 2 / 3);
        const Text cut = folder.file("cut");
        testing::writeBytes(cut, bytes);
        const PictureDimensions size = loadPicture(cut);
        EXPECT_EQ(size.width, 0) << output;
        EXPECT_EQ(size.height, 0) << output;
    }
}

}  // namespace
}  // namespace vantor::imaging
