// listRomModules through a recording window platform: the rows and items it writes, the
// globals it sets, the "  " box and the broken-chain line.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/platform_ui.h"
#include "common/shared_state.h"
#include "common/status_list.h"
#include "common/unit_names.h"
#include "replace/handlers/module_listing.h"
#include "replace/rom/hex_text.h"
#include "support/rom_builder.h"

namespace vantor {
namespace {

using fixture::Layout;
using fixture::RomBuilder;

// Records what the listing writes; everything it does not use is inert.
class RecordingUi : public PlatformUi {
  public:
    struct Box {
        Text text;
        int flags;
        Text title;
    };
    std::vector<std::vector<Text>> rows;
    std::vector<Text> comboItems;
    std::vector<Text> statusLines;
    std::vector<Box> boxes;
    int rowDeletions = 0;

    bool disabled(std::string_view) const override { return false; }
    void setDisabled(std::string_view, bool) override {}
    Text content(std::string_view) const override { return {}; }
    void setContent(std::string_view, const Text&) override {}
    std::uint32_t textColour(std::string_view) const override { return 0; }
    void setTextColour(std::string_view, std::uint32_t) override {}
    Text caption(std::string_view) const override { return {}; }
    void setCaption(std::string_view, const Text&) override {}
    int currentSelection(std::string_view) const override { return -1; }
    void setCurrentSelection(std::string_view, int) override {}
    bool checked(std::string_view) const override { return false; }
    void setChecked(std::string_view, bool) override {}
    int interval(std::string_view) const override { return 0; }
    void setInterval(std::string_view, int) override {}
    Text fileName(std::string_view) const override { return {}; }
    void setUnitFocus(std::string_view) override {}

    int addListBoxItem(std::string_view unit, const Text& text) override {
        EXPECT_EQ(unit, unit::状态列表框);
        statusLines.push_back(text);
        return static_cast<int>(statusLines.size()) - 1;
    }
    int getListBoxItemCount(std::string_view) const override {
        return static_cast<int>(statusLines.size());
    }
    Text getListBoxItemText(std::string_view, int) const override { return {}; }
    void clearListBox(std::string_view) override {}

    int addComboBoxItem(std::string_view unit, const Text& text) override {
        EXPECT_EQ(unit, unit::组合框1);
        comboItems.push_back(text);
        return static_cast<int>(comboItems.size()) - 1;
    }
    int getComboBoxItemCount(std::string_view) const override {
        return static_cast<int>(comboItems.size());
    }
    Text getComboBoxItemText(std::string_view, int) const override { return {}; }
    void clearComboBox(std::string_view) override {}

    int insertListViewRow(std::string_view unit, const Text& caption) override {
        EXPECT_EQ(unit, unit::超级列表框1);
        rows.push_back({caption, "", "", ""});
        return static_cast<int>(rows.size()) - 1;
    }
    void setListViewCellText(std::string_view unit, int row, int column,
                             const Text& text) override {
        EXPECT_EQ(unit, unit::超级列表框1);
        ASSERT_LT(static_cast<std::size_t>(row), rows.size());
        ASSERT_LT(column, 4);
        rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    }
    Text getListViewCellText(std::string_view, int row, int column) const override {
        if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || column < 0 || column > 3) {
            return {};
        }
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    int getListViewRowCount(std::string_view) const override {
        return static_cast<int>(rows.size());
    }
    void deleteAllListViewRows(std::string_view unit) override {
        EXPECT_EQ(unit, unit::超级列表框1);
        rows.clear();
        ++rowDeletions;
    }

    bool openCommonDialog(std::string_view) override { return false; }
    void showMessageBox(const Text& text, int flags, const Text& title) override {
        boxes.push_back({text, flags, title});
    }
    void showAboutWindow() override {}
    void openWithShell(const Text&) override {}
};

class ListRomModules : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSharedState();
        setUi(&recorder);
        // As the ROM-image handler leaves them before the walk.
        g_defaultModuleRow = 666;
        g_moduleId = "0E";
    }
    void TearDown() override { setUi(nullptr); }
    RecordingUi recorder;
};

TEST_F(ListRomModules, WritesOneRowAndOneItemPerModule) {
    RomBuilder rom(512 * fixture::KiB);
    rom.addModule({.type = 0x11, .data = fixture::patternBytes(8, 1)});
    rom.addModule(
        {.type = 0x0E, .flags = 0x00, .data = fixture::patternBytes(64, 2), .dataSize = 0xABCDE});
    rom.addModule({.type = 0x16, .data = fixture::patternBytes(20, 3)});
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(40, 4), .dataSize = 0x80000000u});
    recorder.rows.push_back({"stale", "", "", ""});
    const ByteBuffer image = rom.build();
    listRomModules(image);

    EXPECT_EQ(recorder.rowDeletions, 1);
    EXPECT_EQ(g_romBase, 524288);
    ASSERT_EQ(recorder.rows.size(), 4u);
    EXPECT_EQ(
        recorder.rows[0],
        (std::vector<Text>{"11", "P6 Micro Code", formatHexPadded(rom.dataOffset(0), 8), "00008"}));
    EXPECT_EQ(recorder.rows[1][0], "0E");
    EXPECT_EQ(recorder.rows[1][3], "ABCDE");
    EXPECT_EQ(recorder.rows[2][1], " ");
    EXPECT_EQ(recorder.rows[3][3], "80000000");
    EXPECT_EQ(recorder.comboItems,
              (std::vector<Text>{"11 模块  名称:P6 Micro Code", "0E 模块  名称:OEM Logo",
                                 "16 模块  名称: ", "0E 模块  名称:OEM Logo"}));
    EXPECT_EQ(g_defaultModuleRow, 3);
    EXPECT_EQ(g_moduleId, "0E");
    EXPECT_TRUE(recorder.statusLines.empty());
    EXPECT_TRUE(recorder.boxes.empty());
    // The handlers' way back from the row to the header.
    EXPECT_EQ(parseHexText(recorder.rows[1][2]) - 20 + 1,
              static_cast<int>(rom.headerOffset(1)) + 1);
}

TEST_F(ListRomModules, WithoutModule0ELeavesTheDefaults) {
    RomBuilder rom;
    rom.addModule({.type = 0x1A, .data = fixture::patternBytes(8, 1)});
    listRomModules(rom.build());
    EXPECT_EQ(g_defaultModuleRow, 666);
    EXPECT_EQ(recorder.rows.size(), 1u);
    EXPECT_EQ(g_romBase, 0);
}

TEST_F(ListRomModules, StopMarkerShowsTheBoxOnceAfterTheModule) {
    RomBuilder rom;
    rom.layout(Layout::flatPointer);
    rom.addModule({.type = 0x11, .data = fixture::patternBytes(8, 1)});
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(8, 2)});
    rom.addModule({.type = 0x80, .data = fixture::patternBytes(8, 3)});
    rom.rawLink(1, 0x1C0EB5);
    listRomModules(rom.build());
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, "  ");
    EXPECT_EQ(recorder.boxes[0].flags, MB_OK);
    EXPECT_EQ(recorder.boxes[0].title, "信息：");
    EXPECT_EQ(recorder.rows.size(), 2u);
    EXPECT_TRUE(recorder.statusLines.empty());
}

TEST_F(ListRomModules, BrokenChainKeepsTheRowsAndAddsOneLine) {
    for (const bool loop : {false, true}) {
        recorder = RecordingUi{};
        RomBuilder rom;
        rom.addModule({.type = 0x11, .data = fixture::patternBytes(8, 1)});
        rom.addModule({.type = 0x0E, .data = fixture::patternBytes(8, 2)});
        if (loop) {
            rom.linkTo(1, 0);
        } else {
            rom.rawLink(1, 0xF0000000 | 0xFFF8);  // a header that would end past the image
        }
        listRomModules(rom.build());
        EXPECT_EQ(recorder.rows.size(), 2u);
        EXPECT_EQ(recorder.statusLines, (std::vector<Text>{"模块链已损坏,其后的模块无法列出"}));
        EXPECT_TRUE(recorder.boxes.empty());
    }
}

TEST_F(ListRomModules, NoSignatureListsNothingAndSaysNothing) {
    RomBuilder rom;
    rom.withoutSignature();
    rom.addModule({.type = 0x0E, .data = fixture::patternBytes(8, 2)});
    listRomModules(rom.build());
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_TRUE(recorder.comboItems.empty());
    EXPECT_TRUE(recorder.statusLines.empty());
    EXPECT_EQ(recorder.rowDeletions, 1);
}

}  // namespace
}  // namespace vantor
