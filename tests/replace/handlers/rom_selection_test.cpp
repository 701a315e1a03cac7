// Choosing a ROM image through the real window: every way out of the ROM row, the module list it
// fills, and the module choice that follows.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "common/shared_state.h"
#include "common/unit_names.h"
#include "fixture_files.h"
#include "payloads/embedded_payloads.h"
#include "replace/rom/module_types.h"
#include "support/rom_builder.h"
#include "support/test_files.h"
#include "window_harness.h"

namespace vantor::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using fixture::KiB;
using fixture::MiB;
using fixture::ModuleSpec;
using fixture::RomBuilder;

// One line of the module list, with its cells as the text the user sees. The defaulted comparison
// covers all four columns, so whole lists can be compared in one check.
struct Row {
    Text id, name, position, size;
    bool operator==(const Row&) const = default;
};

// Lets googletest print a row readably when a comparison fails. It has to stay in the namespace of
// Row to be found.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "[" << r.id << "|" << r.name << "|" << r.position << "|" << r.size << "]";
}

// Starts the real window for each test and writes ROM images into a temporary folder. The tests
// choose those images and then compare what the window shows and which globals were set.
class RomSelection : public ::testing::Test {
  protected:
    void SetUp() override { harness.start(); }

    // Tests that loop write the same name again, and the later image takes the place of the
    // earlier one.
    fs::path writeRom(const std::string& name, const ByteBuffer& image) {
        const fs::path path = files / name;
        writeBytes(path, image);
        return path;
    }

    // An empty optional stands for a dialog that was cancelled.
    void chooseRom(const std::optional<fs::path>& path) { harness.chooseRom(path); }
    void choosePicture(const fs::path& path) { harness.choosePicture(path); }
    void chooseModule(int index) { harness.chooseModule(index); }

    // Reads the list through the platform layer, with the columns in the order of the fields of
    // Row: 0 is the id, 1 the name, 2 the position and 3 the size.
    std::vector<Row> rows() {
        std::vector<Row> result;
        auto& p = harness.platform();
        for (int r = 0; r < p.getListViewRowCount(unit::超级列表框1); ++r) {
            result.push_back({p.getListViewCellText(unit::超级列表框1, r, 0),
                              p.getListViewCellText(unit::超级列表框1, r, 1),
                              p.getListViewCellText(unit::超级列表框1, r, 2),
                              p.getListViewCellText(unit::超级列表框1, r, 3)});
        }
        return result;
    }

    // The items come in the same order as the list's rows, so an index means the same module in
    // both.
    std::vector<Text> comboItems() {
        std::vector<Text> items;
        for (int i = 0; i < harness.platform().getComboBoxItemCount(unit::组合框1); ++i) {
            items.push_back(harness.platform().getComboBoxItemText(unit::组合框1, i));
        }
        return items;
    }

    bool enabled(std::string_view name) { return !harness.platform().disabled(name); }

    WindowHarness harness;
    TempFolder files;
};

TEST_F(RomSelection, ListsEveryModuleOfBothLayoutsAndAllSizesAndPreselectsTheLast0E) {
    struct Case {
        const char* what;
        std::size_t size;
        fixture::Layout layout;
        fixture::Direction direction;
    };
    const Case cases[] = {
        {"1 MiB far, upward", 1 * MiB, fixture::Layout::farPointer, fixture::Direction::upward},
        {"512 KiB far, downward", 512 * KiB, fixture::Layout::farPointer,
         fixture::Direction::downward},
        {"256 KiB far", 256 * KiB, fixture::Layout::farPointer, fixture::Direction::upward},
        {"2 MiB far", 2 * MiB, fixture::Layout::farPointer, fixture::Direction::downward},
        {"1 MiB flat", 1 * MiB, fixture::Layout::flatPointer, fixture::Direction::upward},
        {"4 MiB flat, downward", 4 * MiB, fixture::Layout::flatPointer,
         fixture::Direction::downward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RomBuilder builder(c.size);
        builder.layout(c.layout).direction(c.direction);
        const int micro = builder.addModule({.type = 0x11, .data = fixture::noiseBytes(0x2000, 1)});
        const int first0E =
            builder.addModule({.type = 0x0E, .compressedFrom = fixture::patternBytes(30000, 3)});
        const int small =
            builder.addModule({.type = 0x1A, .compressedFrom = fixture::patternBytes(25686, 5)});
        const int oddSize = builder.addModule({.type = 0x16, .data = fixture::noiseBytes(9, 2)});
        const int last0E =
            builder.addModule({.type = 0x0E, .flags = 0x80, .data = fixture::noiseBytes(8, 4)});
        const int info = builder.addModule({.type = 0x80, .data = fixture::noiseBytes(0x100, 5)});
        const fs::path rom = writeRom("TEST.ROM", builder.build());
        chooseRom(rom);

        auto expected = [&](int m, const char* id) {
            char position[16];
            std::snprintf(position, sizeof position, "%08zX", builder.dataOffset(m));
            char size[16];
            std::snprintf(size, sizeof size, "%05X", builder.storedDataSize(m));
            return Row{id, lookupModuleTypeName(id), position, size};
        };
        EXPECT_EQ(rows(), (std::vector<Row>{expected(micro, "11"), expected(first0E, "0E"),
                                            expected(small, "1A"), expected(oddSize, "16"),
                                            expected(last0E, "0E"), expected(info, "80")}));
        EXPECT_EQ(rows()[3].name, " ");
        EXPECT_EQ(rows()[4].size, "00008");
        EXPECT_EQ(comboItems(),
                  (std::vector<Text>{"11 模块  名称:P6 Micro Code", "0E 模块  名称:OEM Logo",
                                     "1A 模块  名称:Small Logo(s)", "16 模块  名称: ",
                                     "0E 模块  名称:OEM Logo", "80 模块  名称:Image Information"}));
        EXPECT_EQ(harness.statusLines(), (std::vector<Text>{"AMIBIOS 核心版本为 0800"}));
        EXPECT_EQ(harness.platform().currentSelection(unit::组合框1), 4);
        EXPECT_EQ(g_defaultModuleRow, 4);
        EXPECT_EQ(g_moduleId, "0E");
        EXPECT_EQ(g_moduleHeaderPos, static_cast<int>(builder.headerOffset(last0E)) + 1);
        EXPECT_EQ(g_romBase, 1048576 - static_cast<std::int64_t>(c.size));
        EXPECT_EQ(g_biosName, "TEST.ROM");
        EXPECT_EQ(readBytes(fs::path(g_workDir) / kRomCopyFolder / "TEST.ROM"), readBytes(rom));
        EXPECT_EQ(g_biosImage, readBytes(rom));
        for (auto name : {unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1, unit::组合框1,
                          unit::状态列表框}) {
            EXPECT_TRUE(enabled(name)) << name;
        }
        EXPECT_FALSE(enabled(unit::执行)) << "Execute waits for a picture";
        EXPECT_EQ(harness.platform().interval(unit::时钟1), 0);
        EXPECT_TRUE(harness.person().boxes.empty());
    }
}

TEST_F(RomSelection, TheCarriedTemplateListsItsFourModulesWith0EAtItsPlace) {
    chooseRom(writeRom("SPACE.ROM",
                       ByteBuffer(templateRomPayload().begin(), templateRomPayload().end())));
    // Stops here on a wrong count, since the lines below index into the rows.
    ASSERT_EQ(rows().size(), 4u);
    EXPECT_EQ(rows()[0].id, "11");
    // The size cell is compared with itself, so this checks only the id, the name and the
    // position.
    EXPECT_EQ(rows()[1], (Row{"0E", "OEM Logo", "00000044", rows()[1].size}));
    EXPECT_EQ(rows()[2].id, "1A");
    EXPECT_EQ(rows()[3].id, "80");
    EXPECT_EQ(harness.platform().currentSelection(unit::组合框1), 1);
    // The data position 44 hex is 68. Less the 20 header bytes that is 48, and counted from 1 it
    // is 49.
    EXPECT_EQ(g_moduleHeaderPos, 49);
}

TEST_F(RomSelection, AnImageWithoutModule0EMakesThePromptBlinkAndDisablesExecute) {
    RomBuilder builder;
    builder.addModule({.type = 0x11, .data = fixture::noiseBytes(64, 1)});
    builder.addModule({.type = 0x1A, .compressedFrom = fixture::patternBytes(25686, 2)});
    chooseRom(writeRom("NO0E.ROM", builder.build()));

    EXPECT_EQ(harness.statusLines(),
              (std::vector<Text>{"AMIBIOS 核心版本为 0800", "BIOS中不存在0E模块,请自行选择"}));
    EXPECT_EQ(harness.platform().caption(unit::透明标签3), "  BIOS中不存在0E模块,请自行选择");
    EXPECT_EQ(harness.platform().textColour(unit::透明标签3), 0xFFu);
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 350);
    EXPECT_EQ(harness.platform().currentSelection(unit::组合框1), -1);
    EXPECT_EQ(g_moduleId, "0E");
    EXPECT_EQ(g_defaultModuleRow, 666);
    EXPECT_FALSE(enabled(unit::执行));
    EXPECT_TRUE(enabled(unit::组合框1));

    // Opening and closing the list without a choice keeps it blinking.
    harness.clickModuleBoxTwice();
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 350);
    EXPECT_TRUE(enabled(unit::转换格式选择框));
    EXPECT_EQ(g_moduleId, "");

    // Choosing module 1A stops the blinking and switches the format option off.
    harness.units().转换格式选择框->setChecked(true);
    chooseModule(1);
    EXPECT_EQ(g_moduleId, "1A");
    EXPECT_EQ(harness.platform().interval(unit::时钟1), 0);
    EXPECT_EQ(harness.platform().textColour(unit::透明标签3), 0u);
    EXPECT_EQ(harness.platform().caption(unit::透明标签3), "请选择LOGO所在模块(默认为0E模块):");
    EXPECT_FALSE(enabled(unit::转换格式选择框));
    EXPECT_TRUE(harness.units().转换格式选择框->isChecked()) << "the check mark stays";
    EXPECT_FALSE(enabled(unit::执行)) << "choosing a module never enables Execute";

    chooseModule(0);
    EXPECT_EQ(g_moduleId, "11");
    EXPECT_TRUE(enabled(unit::转换格式选择框));
}

TEST_F(RomSelection, ChoosingAModuleTakesItsHeaderFromItsRow) {
    RomBuilder builder;
    // The .at field fixes where the header goes, so the positions below can be written as plain
    // numbers.
    builder.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1), .at = 0x30});
    const int second =
        builder.addModule({.type = 0x80, .data = fixture::noiseBytes(16, 2), .at = 0xA000});
    chooseRom(writeRom("A.ROM", builder.build()));
    // The header at A000 hex plus 20 (14 hex) bytes puts the data at A014.
    ASSERT_EQ(rows()[1].position, "0000A014");
    // The number from addModule() serves as the list index, because the rows follow the order of
    // adding.
    chooseModule(second);
    // 0xA000 is 40960, and counted from 1 the header is at 40961.
    EXPECT_EQ(g_moduleHeaderPos, 40961);
    EXPECT_EQ(g_moduleId, "80");
    chooseModule(second);  // the same item again does the same
    EXPECT_EQ(g_moduleHeaderPos, 40961);
    chooseModule(0);
    EXPECT_EQ(g_moduleHeaderPos, 0x30 + 1);
}

TEST_F(RomSelection, RefusalsLeaveTheirLinesBoxesAndDisabledUnits) {
    // A picture accepted earlier keeps Execute enabled through every refusal below.
    chooseRom(writeRom("GOOD.ROM", [] {
        RomBuilder b;
        b.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1)});
        return b.build();
    }()));
    const fs::path picture = files / "logo.bmp";
    makePicture(picture, 640, 480, "BMP3");
    choosePicture(picture);
    ASSERT_TRUE(enabled(unit::执行));

    {
        SCOPED_TRACE("core version 0700");
        RomBuilder b;
        b.coreVersion("0700");
        b.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1)});
        chooseRom(writeRom("OLD.ROM", b.build()));
        EXPECT_EQ(
            harness.statusLines(),
            (std::vector<Text>{"AMIBIOS 核心版本为 0700", "本软件只支持BIOS核心版本为0800的BIOS"}));
        EXPECT_EQ(harness.person().boxes.back(),
                  (RecordedBox{"本软件只支持BIOS核心版本为0800的BIOS", MB_ICONERROR, "错误"}));
        EXPECT_TRUE(rows().empty());
        EXPECT_TRUE(comboItems().empty());
        EXPECT_FALSE(enabled(unit::LOGO浏览));
        EXPECT_FALSE(enabled(unit::组合框1));
        EXPECT_TRUE(enabled(unit::状态列表框));
        EXPECT_TRUE(enabled(unit::执行));
    }
    {
        SCOPED_TRACE("version cut by a zero byte");
        ByteBuffer image = [] {
            RomBuilder b;
            b.coreVersion("08\0\0"s);
            b.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1)});
            return b.build();
        }();
        chooseRom(writeRom("CUT.ROM", image));
        EXPECT_EQ(harness.statusLines().front(), "AMIBIOS 核心版本为 08");
        EXPECT_EQ(harness.statusLines().size(), 2u);
    }
    {
        SCOPED_TRACE("an AMI BIOS without the AMIBIOSC0 signature");
        RomBuilder b;
        b.withoutSignature();
        ByteBuffer image = b.build();
        chooseRom(writeRom("OTHER.ROM", image));
        ASSERT_EQ(harness.statusLines().size(), 2u);
        EXPECT_EQ(harness.statusLines().back(), "本软件只支持BIOS核心版本为0800的BIOS");
        EXPECT_TRUE(rows().empty());
    }
    {
        SCOPED_TRACE("not an AMI BIOS");
        const auto boxesBefore = harness.person().boxes.size();
        ByteBuffer image(256 * KiB, 0xFF);
        chooseRom(writeRom("PHOENIX.ROM", image));
        EXPECT_EQ(harness.statusLines(), (std::vector<Text>{"不是AMI BIOS!"}));
        EXPECT_EQ(harness.platform().currentSelection(unit::状态列表框), -1)
            << "this line is not selected";
        EXPECT_TRUE(enabled(unit::状态列表框));
        ASSERT_EQ(harness.person().boxes.size(), boxesBefore + 1);
        EXPECT_EQ(harness.person().boxes.back(),
                  (RecordedBox{"不是AMI BIOS!", MB_ICONERROR, "错误"}));
        EXPECT_TRUE(rows().empty());
    }
    // U+9000 is E9 80 80 in UTF-8: its second byte alone would not count.
    for (const std::string name : {"主板.ROM", "退.ROM"}) {
        SCOPED_TRACE("a name with a Chinese character: " + name);
        const auto boxesBefore = harness.person().boxes.size();
        chooseRom(writeRom(name, readBytes(files / "GOOD.ROM")));
        EXPECT_EQ(harness.platform().content(unit::BIOS路径编辑框),
                  "BIOS文件名含有中文,请使用不含中文的文件名.");
        EXPECT_EQ(harness.platform().textColour(unit::BIOS路径编辑框), 0xFFu);
        EXPECT_TRUE(harness.statusLines().empty());
        EXPECT_EQ(harness.person().boxes.size(), boxesBefore);
        EXPECT_EQ(g_biosName, name);
        for (auto unitName : {unit::LOGO路径编辑框, unit::LOGO浏览, unit::超级列表框1,
                              unit::组合框1, unit::状态列表框, unit::转换格式选择框}) {
            EXPECT_FALSE(enabled(unitName)) << unitName;
        }
        EXPECT_TRUE(enabled(unit::执行));
    }
}

TEST_F(RomSelection, CancellingAfterACompleteChoiceEmptiesEverythingButExecuteStopsAtOnce) {
    const fs::path rom = writeRom("GOOD.ROM", [] {
        RomBuilder b;
        b.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1)});
        return b.build();
    }());
    chooseRom(rom);
    const fs::path picture = files / "logo.bmp";
    makePicture(picture, 640, 480, "BMP3");
    choosePicture(picture);
    ASSERT_TRUE(fs::exists(fs::path(g_workDir) / kRomCopyFolder / "GOOD.ROM"));

    chooseRom(std::nullopt);
    EXPECT_TRUE(harness.statusLines().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(comboItems().empty());
    EXPECT_EQ(harness.platform().content(unit::BIOS路径编辑框), "");
    EXPECT_EQ(harness.platform().content(unit::LOGO路径编辑框), "");
    EXPECT_FALSE(fs::exists(fs::path(g_workDir) / kRomCopyFolder / "GOOD.ROM"));
    EXPECT_TRUE(fs::exists(rom)) << "the user's file stays";
    ASSERT_TRUE(enabled(unit::执行));

    QTest::mouseClick(harness.units().执行, Qt::LeftButton);
    EXPECT_EQ(harness.statusLines(), (std::vector<Text>{"请选择LOGO所在模块!"}));
    EXPECT_EQ(harness.person().boxes.back(), (RecordedBox{"请选择LOGO所在模块!", MB_OK, "信息："}));
}

TEST_F(RomSelection, AFileOfTheWorkFolderIsReadInPlaceUnderAnySpelling) {
    const ByteBuffer image = [] {
        RomBuilder b;
        b.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1)});
        return b.build();
    }();
    const fs::path other = writeRom("NOTAMI.ROM", ByteBuffer(1024, 0));
    const fs::path inWork = fs::path(g_workDir) / kRomCopyFolder / "HERE.ROM";
    for (const fs::path& chosen :
         {inWork, fs::path(g_workDir) / ".." / "LOGO_TMP" / kRomCopyFolder / "HERE.ROM"}) {
        SCOPED_TRACE(chosen.string());
        // Another file chosen first, so that the next click deletes that one's copy, not HERE.ROM.
        chooseRom(other);
        writeBytes(inWork, image);
        chooseRom(chosen);
        EXPECT_EQ(readBytes(inWork), image);
        EXPECT_EQ(g_biosImage, image);
        EXPECT_EQ(rows().size(), 1u);
    }
}

TEST_F(RomSelection, BrokenChainsKeepTheRowsBeforeTheBreakAndSaySo) {
    struct Case {
        const char* what;
        // Changes the links of a finished chain. It receives the builder and the numbers of the
        // first and second module.
        std::function<void(RomBuilder&, int, int)> bend;
        std::size_t rowsListed;
    };
    // The expected rows follow from where the walk stops. A second module that links back leaves
    // two rows, and so does one that links past the end. A first module that links to itself
    // leaves only its own row.
    const Case cases[] = {
        {"link back to the first", [](RomBuilder& b, int, int second) { b.linkTo(second, 0); }, 2},
        {"link to itself", [](RomBuilder& b, int first, int) { b.linkTo(first, first); }, 1},
        {"link past the end", [](RomBuilder& b, int, int second) { b.rawLink(second, 0xF000FFFC); },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RomBuilder b;
        const int first = b.addModule({.type = 0x11, .data = fixture::noiseBytes(64, 1)});
        const int second = b.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 2)});
        // The third module is behind the break in every case, so it must never appear in the list.
        b.addModule({.type = 0x80, .data = fixture::noiseBytes(64, 3)});
        // The links have to be bent before build(), which turns the builder's modules into the
        // image.
        c.bend(b, first, second);
        chooseRom(writeRom("BENT.ROM", b.build()));
        EXPECT_EQ(rows().size(), c.rowsListed);
        const auto lines = harness.statusLines();
        // Exactly one such line is expected, so a chain that runs in a circle is reported once and
        // does not go on.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "模块链已损坏,其后的模块无法列出"), 1);
    }
}

TEST_F(RomSelection, FlatStopMarkerShowsTheBlankBoxOnceAfterListingItsModule) {
    RomBuilder b;
    b.layout(fixture::Layout::flatPointer);
    const int first = b.addModule({.type = 0x0E, .data = fixture::noiseBytes(64, 1)});
    b.addModule({.type = 0x80, .data = fixture::noiseBytes(64, 2)});
    // This link value ends the walk in the flat layout. It is set on the first module, so that
    // module is still listed and the second one is not reached.
    b.rawLink(first, 0x1C0EB5);
    chooseRom(writeRom("FLAT.ROM", b.build()));
    EXPECT_EQ(rows().size(), 1u);
    // The whole list of boxes is compared, so the blank box must be the only one shown.
    EXPECT_EQ(harness.person().boxes, (std::vector<RecordedBox>{{"  ", MB_OK, "信息："}}));
    // The version line stands alone: this stop is not reported as a damaged chain.
    EXPECT_EQ(harness.statusLines(), (std::vector<Text>{"AMIBIOS 核心版本为 0800"}));
    // The module before the stop is a 0E, so it is still preselected and its header position,
    // counted from 1, is recorded.
    EXPECT_EQ(g_moduleHeaderPos, static_cast<int>(b.headerOffset(first)) + 1);
}

}  // namespace
}  // namespace vantor::testing
