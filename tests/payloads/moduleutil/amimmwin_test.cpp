// The built amimmwin as a child process in a temporary folder, as the tool runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/byte_reader.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_firmware_rules.h"
#include "support/rom_builder.h"
#include "support/test_files.h"

#ifndef VANTOR_AMIMMWIN
#error "VANTOR_AMIMMWIN names the built utility"
#endif

namespace vantor {
namespace {

namespace fs = std::filesystem;
using fixture::Direction;
using fixture::KiB;
using fixture::Layout;
using fixture::MiB;
using fixture::RomBuilder;
using testing::ChildResult;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

constexpr const char* kSuccess = "0 Warning, 0 Error occurred.";

// Tests pass bare file names in args and look for the results in the same folder, which is handed
// over as the child's folder.
ChildResult run(const TempFolder& folder, const std::vector<std::string>& args) {
    return testing::runChild(VANTOR_AMIMMWIN, args, folder.path());
}

// Used on a module body: offset 0 holds the length of the whole body, offset 4 the unpacked
// length.
std::uint32_t u32(const ByteBuffer& b, std::size_t at) {
    return ByteReader(b).u32(at);
}

// Everything in the folder but the files named: no temporary file may stay behind.
std::vector<std::string> strayFiles(const TempFolder& folder,
                                    const std::vector<std::string>& known) {
    // The iterator does not descend into subfolders, so only names directly in the folder are
    // compared.
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            stray.push_back(name);
        }
    }
    return stray;
}

// Modules 11, 0E (compressed) and 1A; bodyOffset receives where the 0E body begins.
ByteBuffer logoRom(Layout layout = Layout::farPointer, std::size_t* bodyOffset = nullptr) {
    RomBuilder rom;
    rom.layout(layout);
    rom.addModule({.type = 0x11, .data = fixture::noiseBytes(512, 1)});
    // 0E below the others with 192 KiB of room up to the next header.
    rom.addModule({.type = 0x0E, .compressedFrom = fixture::patternBytes(40000, 2), .at = 0x80000});
    rom.addModule({.type = 0x1A, .data = fixture::noiseBytes(25686, 3)});
    ByteBuffer image = rom.build();
    // The room for 0E is 0xB0000 - 0x80000 = 0x30000 bytes, which is 192 KiB. The tests lean on
    // that gap: a noise picture of 100 KiB + 3 has to fit and one of 300 KiB must not. If the
    // builder placed module 11 elsewhere, those tests would check something else, so the fixture
    // throws instead.
    if (rom.headerOffset(0) != 0xB0000) {
        throw std::logic_error("the fixture's automatic placement moved");
    }
    // Index 1 is the 0E module, the second one added.
    if (bodyOffset != nullptr) {
        *bodyOffset = rom.dataOffset(1);
    }
    return image;
}

TEST(Amimmwin, ReplaceThenExtractGivesTheFileBack) {
    for (const Layout layout : {Layout::farPointer, Layout::flatPointer}) {
        TempFolder folder;
        writeBytes(folder.path() / "BIOS ONE.ROM", logoRom(layout));
        const ByteBuffer picture = fixture::noiseBytes(100 * KiB + 3, 7);
        writeBytes(folder.path() / "my logo.bmp", picture);

        const ChildResult replaced = run(folder, {"BIOS ONE.ROM", "/R", "0E", "my logo.bmp"});
        EXPECT_EQ(replaced.output, std::string(kSuccess) + "\n");
        EXPECT_EQ(replaced.exitCode, 0);

        // Lower-case switches and id.
        const ChildResult unpacked = run(folder, {"BIOS ONE.ROM", "/e", "0e", "LOGO_OLD.UK", "/u"});
        EXPECT_EQ(unpacked.output, std::string(kSuccess) + "\n");
        EXPECT_EQ(readBytes(folder.path() / "LOGO_OLD.UK"), picture);

        const ChildResult body = run(folder, {"BIOS ONE.ROM", "/E", "0E", "LOGO.BM_"});
        EXPECT_EQ(body.exitCode, 0);
        const ByteBuffer stored = readBytes(folder.path() / "LOGO.BM_");
        ASSERT_GE(stored.size(), 8u);
        EXPECT_EQ(u32(stored, 0), stored.size());
        EXPECT_EQ(u32(stored, 4), picture.size());
        EXPECT_EQ(lh5::decompressLh5(Bytes(stored).subspan(8), u32(stored, 4)), picture);
        const testing::Lh5RulesReport rules = testing::checkLh5Body(stored);
        EXPECT_TRUE(rules.followsFirmwareRules()) << rules.describe();
        EXPECT_TRUE(
            strayFiles(folder, {"BIOS ONE.ROM", "my logo.bmp", "LOGO_OLD.UK", "LOGO.BM_"}).empty());
    }
}

// A real variant of the body: its first dword is the module's dataSize, so it also covers the
// 0xFF filler up to a dword after the stream. A firmware never reads past the last code.
TEST(Amimmwin, UnpacksABodyWhoseLengthCoversTheFiller) {
    std::size_t withFiller = 0;
    for (std::size_t length = 3000; length < 3012; ++length) {
        const ByteBuffer picture = fixture::patternBytes(length, 9);
        const ByteBuffer stream = lh5::compressLh5(picture);
        ByteBuffer body(8, 0);
        body.insert(body.end(), stream.begin(), stream.end());
        body.resize((body.size() + 3) / 4 * 4, 0xFF);
        withFiller += body.size() - 8 - stream.size() > 0 ? 1 : 0;
        putU32(body, 0, static_cast<std::uint32_t>(body.size()));
        putU32(body, 4, static_cast<std::uint32_t>(picture.size()));
        RomBuilder rom;
        rom.addModule({.type = 0x0E, .flags = 0x00, .data = body});
        TempFolder folder;
        writeBytes(folder.path() / "A.ROM", rom.build());

        const ChildResult unpacked = run(folder, {"A.ROM", "/E", "0E", "old", "/U"});
        EXPECT_EQ(unpacked.output, std::string(kSuccess) + "\n") << length;
        EXPECT_EQ(readBytes(folder.path() / "old"), picture) << length;
        // Without /U the body goes out as its first dword says.
        EXPECT_EQ(run(folder, {"A.ROM", "/E", "0E", "stored"}).exitCode, 0);
        EXPECT_EQ(readBytes(folder.path() / "stored"), body) << length;
    }
    EXPECT_GT(withFiller, 0u);
}

using Shape = std::tuple<std::size_t, Layout, Direction>;
class AmimmwinExtract : public ::testing::TestWithParam<Shape> {};

TEST_P(AmimmwinExtract, CompressedAndUncompressedModules) {
    const auto [size, layout, direction] = GetParam();
    const ByteBuffer logo = fixture::patternBytes(12345, 4);
    const ByteBuffer small = fixture::noiseBytes(999, 5);
    RomBuilder rom(size);
    rom.layout(layout).direction(direction);
    rom.addModule({.type = 0x0E, .compressedFrom = logo});
    rom.addModule({.type = 0x1A, .data = small});
    rom.addModule({.type = 0x80, .data = fixture::noiseBytes(64, 6)});
    TempFolder folder;
    writeBytes(folder.path() / "A.ROM", rom.build());

    EXPECT_EQ(run(folder, {"A.ROM", "/E", "0E", "big", "/U"}).output, std::string(kSuccess) + "\n");
    EXPECT_EQ(readBytes(folder.path() / "big"), logo);
    EXPECT_EQ(run(folder, {"A.ROM", "/E", "0E", "body"}).exitCode, 0);
    const ByteBuffer body = readBytes(folder.path() / "body");
    EXPECT_EQ(body.size(), u32(body, 0));
    EXPECT_LE(body.size(), rom.storedDataSize(0));
    EXPECT_TRUE(testing::checkLh5Body(body).followsFirmwareRules());
    for (const bool unpack : {false, true}) {
        std::vector<std::string> args = {"A.ROM", "/E", "1A", "small"};
        if (unpack) {
            args.push_back("/U");
        }
        EXPECT_EQ(run(folder, args).exitCode, 0);
        EXPECT_EQ(readBytes(folder.path() / "small"), small);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AmimmwinExtract,
    ::testing::Combine(::testing::Values(512 * KiB, 2 * MiB),
                       ::testing::Values(Layout::farPointer, Layout::flatPointer),
                       ::testing::Values(Direction::upward, Direction::downward)),
    fixture::ShapeName());

// One failing call: says is a part of the expected output, not the whole of it, and prepare adds
// files the case needs beyond A.ROM and pic. An empty prepare is skipped.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    const char* says;
    std::function<void(const fs::path&)> prepare = {};
};

TEST(Amimmwin, EveryErrorLeavesTheRomAsItWasAndSaysWhy) {
    const ByteBuffer rom = logoRom();
    const std::vector<ErrorCase> cases = {
        {"rom missing", {"NONE.ROM", "/E", "0E", "out"}, "The ROM image cannot be found"},
        {"file missing", {"A.ROM", "/R", "0E", "nothing.bmp"}, "The picture file cannot be found"},
        {"rom is a folder",
         {"sub", "/E", "0E", "out"},
         "not a regular file",
         [](const fs::path& p) { fs::create_directory(p / "sub"); }},
        {"not amibios",
         {"NOISE.ROM", "/E", "0E", "out"},
         "not an AMIBIOS8 image",
         [](const fs::path& p) { writeBytes(p / "NOISE.ROM", fixture::noiseBytes(65536, 9)); }},
        {"no module", {"A.ROM", "/E", "80", "out"}, "no module 80"},
        {"no module to replace", {"A.ROM", "/R", "80", "pic"}, "no module 80"},
        {"does not fit",
         {"A.ROM", "/R", "0E", "huge"},
         "do not fit",
         [](const fs::path& p) { writeBytes(p / "huge", fixture::noiseBytes(300 * KiB, 3)); }},
        {"does not decode",
         {"BAD.ROM", "/E", "0E", "out", "/U"},
         "does not decode",
         [](const fs::path& p) {
             std::size_t d = 0;
             ByteBuffer bad = logoRom(Layout::farPointer, &d);
             // The body claims twice its unpacked length.
             putU32(bad, d + 4, u32(bad, d + 4) * 2);
             writeBytes(p / "BAD.ROM", bad);
         }},
        {"output folder missing", {"A.ROM", "/E", "0E", "no/such/out"}, "cannot be written"},
        {"no arguments", {}, "Bad arguments"},
        {"three arguments", {"A.ROM", "/E", "0E"}, "Bad arguments"},
        {"unknown switch", {"A.ROM", "/X", "0E", "out"}, "Bad arguments"},
        {"one digit", {"A.ROM", "/E", "E", "out"}, "Bad arguments"},
        {"not hex", {"A.ROM", "/E", "0G", "out"}, "Bad arguments"},
        {"three digits", {"A.ROM", "/E", "00E", "out"}, "Bad arguments"},
        {"unpack with replace", {"A.ROM", "/R", "0E", "pic", "/U"}, "Bad arguments"},
        {"stray fifth", {"A.ROM", "/E", "0E", "out", "/X"}, "Bad arguments"},
        {"six arguments", {"A.ROM", "/E", "0E", "out", "/U", "x"}, "Bad arguments"},
        {"seven arguments", {"A.ROM", "/E", "0E", "out", "/U", "/P:0", "/U"}, "Bad arguments"},
        {"unpack twice", {"A.ROM", "/E", "0E", "out", "/U", "/U"}, "Bad arguments"},
        {"position not hex", {"A.ROM", "/E", "0E", "out", "/P:xyz"}, "Bad arguments"},
        {"position of nine digits", {"A.ROM", "/E", "0E", "out", "/P:000000000"}, "Bad arguments"},
        {"position with replace", {"A.ROM", "/R", "0E", "pic", "/P:0"}, "Bad arguments"},
        {"no 0E header there", {"A.ROM", "/E", "0E", "out", "/P:B0000"}, "no module 0E with"},
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        writeBytes(folder.path() / "A.ROM", rom);
        writeBytes(folder.path() / "pic", fixture::patternBytes(1000, 1));
        if (c.prepare) {
            c.prepare(folder.path());
        }
        std::vector<std::string> before;
        for (const auto& e : fs::directory_iterator(folder.path())) {
            before.push_back(e.path().filename().string());
        }
        const ChildResult r = run(folder, c.args);
        EXPECT_NE(r.exitCode, 0) << c.name;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ":\n" << r.output;
        EXPECT_EQ(r.output.find(kSuccess), std::string::npos) << c.name;
        const std::string summary = "0 Warning, 1 Error occurred.\n";
        ASSERT_GE(r.output.size(), summary.size());
        EXPECT_EQ(r.output.substr(r.output.size() - summary.size()), summary) << c.name;
        if (std::string(c.says) == "Bad arguments") {
            EXPECT_NE(r.output.find("Usage: amimmwin ROM /R ID FILE"), std::string::npos);
        }
        EXPECT_EQ(readBytes(folder.path() / "A.ROM"), rom) << c.name;
        EXPECT_TRUE(strayFiles(folder, before).empty()) << c.name;
    }
}

// The caller judges a run by the summary line anywhere in the output, so nothing the arguments or
// the files hold may ever be printed: a name spelled like the summary must not pass a failed run.
TEST(Amimmwin, NoFailureEchoesANameOrAFileSoOnlyTheSummaryCanPass) {
    const std::string phrase = kSuccess;
    const std::vector<ErrorCase> cases = {
        {"rom missing", {phrase + ".ROM", "/E", "0E", "out"}},
        {"picture missing", {"A.ROM", "/R", "0E", phrase + ".bmp"}},
        {"picture is a folder",
         {"A.ROM", "/R", "0E", phrase},
         {},
         [&](const fs::path& p) { fs::create_directory(p / phrase); }},
        {"rom holds the phrase",
         {"TEXT.ROM", "/E", "0E", "out"},
         {},
         [&](const fs::path& p) { writeBytes(p / "TEXT.ROM", asBytes(phrase + "\n")); }},
        {"output folder missing", {"A.ROM", "/E", "0E", phrase + "/out"}},
        {"command", {"A.ROM", phrase, "0E", "out"}},
        {"module id", {"A.ROM", "/E", phrase, "out"}},
        {"extra argument", {"A.ROM", "/E", "0E", "out", phrase}},
        {"position", {"A.ROM", "/E", "0E", "out", "/P:" + phrase}},
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        writeBytes(folder.path() / "A.ROM", logoRom());
        if (c.prepare) {
            c.prepare(folder.path());
        }
        const ChildResult r = run(folder, c.args);
        EXPECT_NE(r.exitCode, 0) << c.name;
        EXPECT_EQ(r.output.find(phrase), std::string::npos) << c.name << ":\n" << r.output;
        EXPECT_EQ(r.output.find("Warning, 0 Error"), std::string::npos) << c.name;
    }
}

// With several modules of one type, the position switch names the one to take.
TEST(Amimmwin, ThePositionSwitchExtractsTheModuleWithItsHeaderThere) {
    RomBuilder rom;
    const ByteBuffer first = fixture::patternBytes(3000, 11);
    const ByteBuffer second = fixture::patternBytes(5000, 12);
    rom.addModule({.type = 0x0E, .compressedFrom = first});
    rom.addModule({.type = 0x0E, .compressedFrom = second});
    TempFolder folder;
    writeBytes(folder.path() / "TWO.ROM", rom.build());
    char position[16];
    for (const auto& [index, expected] : {std::pair{0, first}, std::pair{1, second}}) {
        std::snprintf(position, sizeof position, "/p:%zX", rom.headerOffset(index));
        const ChildResult r = run(folder, {"TWO.ROM", "/E", "0E", "old", "/U", position});
        EXPECT_EQ(r.output, std::string(kSuccess) + "\n") << position;
        EXPECT_EQ(readBytes(folder.path() / "old"), expected) << position;
        // Either order of the switches.
        EXPECT_EQ(run(folder, {"TWO.ROM", "/E", "0E", "old2", position, "/U"}).exitCode, 0);
        EXPECT_EQ(readBytes(folder.path() / "old2"), expected) << position;
    }
    EXPECT_EQ(run(folder, {"TWO.ROM", "/E", "0E", "last", "/U"}).exitCode, 0);
    EXPECT_EQ(readBytes(folder.path() / "last"), second) << "without it, the last of the type";
}

TEST(Amimmwin, ReadOnlyRomFolderLeavesTheRomUntouched) {
    // Root may write to a folder whatever its mode, so the replace would succeed and the test
    // would fail for no good reason.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    TempFolder folder;
    const ByteBuffer rom = logoRom();
    writeBytes(folder.path() / "A.ROM", rom);
    writeBytes(folder.path() / "pic", fixture::patternBytes(1000, 1));
    // Only the folder loses its write permission: no file can be created, renamed or deleted in
    // it, while the mode of A.ROM stays as it was.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const ChildResult r = run(folder, {"A.ROM", "/R", "0E", "pic"});
    // Given back before the checks, because the files in the folder can be deleted only when it is
    // writable again.
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("cannot be written"), std::string::npos) << r.output;
    EXPECT_EQ(readBytes(folder.path() / "A.ROM"), rom);
}

TEST(Amimmwin, ReplaceKeepsTheRomFileModeAndALinkToIt) {
    TempFolder folder;
    writeBytes(folder.path() / "real.rom", logoRom());
    // The mode is 0640. A new file would commonly get 0644 or 0600, so a replacement that does not
    // carry the mode over is noticed.
    fs::permissions(folder.path() / "real.rom",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The target is relative, so it is looked up in the link's own folder.
    fs::create_symlink("real.rom", folder.path() / "LINK.ROM");
    writeBytes(folder.path() / "pic", fixture::patternBytes(1000, 1));
    EXPECT_EQ(run(folder, {"LINK.ROM", "/R", "0E", "pic"}).exitCode, 0);
    // Renaming a new file over the name given on the command line would turn the link into a
    // regular file and leave real.rom with the old picture.
    EXPECT_TRUE(fs::is_symlink(folder.path() / "LINK.ROM"));
    EXPECT_EQ(fs::status(folder.path() / "real.rom").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Reads through the real name, which shows that the new data went into the link's target.
    EXPECT_EQ(run(folder, {"real.rom", "/E", "0E", "x", "/U"}).exitCode, 0);
    EXPECT_EQ(readBytes(folder.path() / "x"), fixture::patternBytes(1000, 1));
}

}  // namespace
}  // namespace vantor
