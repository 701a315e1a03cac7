#include "support/recording_ui.h"

#include <gtest/gtest.h>

#include "common/status_list.h"

namespace vantor::testing {

namespace {

void windowUse(std::string_view what, std::string_view unit = {}) {
    ADD_FAILURE() << "code without a window used " << what << (unit.empty() ? "" : " of ") << unit;
}

void expectStatusList(std::string_view unit) {
    if (unit != kStatusList) {
        windowUse("a list box", unit);
    }
}

}  // namespace

RecordingUi::RecordingUi() {
    setUi(this);
}

RecordingUi::~RecordingUi() {
    setUi(nullptr);
}

int RecordingUi::addListBoxItem(std::string_view unit, const Text& text) {
    expectStatusList(unit);
    statusLines.push_back(text);
    return static_cast<int>(statusLines.size()) - 1;
}

int RecordingUi::getListBoxItemCount(std::string_view unit) const {
    expectStatusList(unit);
    return static_cast<int>(statusLines.size());
}

void RecordingUi::setCurrentSelection(std::string_view unit, int index) {
    expectStatusList(unit);
    statusSelection = index;
}

void RecordingUi::showMessageBox(const Text& text, int flags, const Text& title) {
    boxes.push_back({text, flags, title});
}

bool RecordingUi::disabled(std::string_view unit) const {
    windowUse("disabled", unit);
    return false;
}

void RecordingUi::setDisabled(std::string_view unit, bool) {
    windowUse("setDisabled", unit);
}

Text RecordingUi::content(std::string_view unit) const {
    windowUse("content", unit);
    return {};
}

void RecordingUi::setContent(std::string_view unit, const Text&) {
    windowUse("setContent", unit);
}

std::uint32_t RecordingUi::textColour(std::string_view unit) const {
    windowUse("textColour", unit);
    return 0;
}

void RecordingUi::setTextColour(std::string_view unit, std::uint32_t) {
    windowUse("setTextColour", unit);
}

Text RecordingUi::caption(std::string_view unit) const {
    windowUse("caption", unit);
    return {};
}

void RecordingUi::setCaption(std::string_view unit, const Text&) {
    windowUse("setCaption", unit);
}

int RecordingUi::currentSelection(std::string_view unit) const {
    windowUse("currentSelection", unit);
    return -1;
}

bool RecordingUi::checked(std::string_view unit) const {
    windowUse("checked", unit);
    return false;
}

void RecordingUi::setChecked(std::string_view unit, bool) {
    windowUse("setChecked", unit);
}

int RecordingUi::interval(std::string_view unit) const {
    windowUse("interval", unit);
    return 0;
}

void RecordingUi::setInterval(std::string_view unit, int) {
    windowUse("setInterval", unit);
}

Text RecordingUi::fileName(std::string_view unit) const {
    windowUse("fileName", unit);
    return {};
}

void RecordingUi::setUnitFocus(std::string_view unit) {
    windowUse("setUnitFocus", unit);
}

Text RecordingUi::getListBoxItemText(std::string_view unit, int) const {
    windowUse("getListBoxItemText", unit);
    return {};
}

void RecordingUi::clearListBox(std::string_view unit) {
    windowUse("clearListBox", unit);
}

int RecordingUi::addComboBoxItem(std::string_view unit, const Text&) {
    windowUse("addComboBoxItem", unit);
    return -1;
}

int RecordingUi::getComboBoxItemCount(std::string_view unit) const {
    windowUse("getComboBoxItemCount", unit);
    return 0;
}

Text RecordingUi::getComboBoxItemText(std::string_view unit, int) const {
    windowUse("getComboBoxItemText", unit);
    return {};
}

void RecordingUi::clearComboBox(std::string_view unit) {
    windowUse("clearComboBox", unit);
}

int RecordingUi::insertListViewRow(std::string_view unit, const Text&) {
    windowUse("insertListViewRow", unit);
    return -1;
}

void RecordingUi::setListViewCellText(std::string_view unit, int, int, const Text&) {
    windowUse("setListViewCellText", unit);
}

Text RecordingUi::getListViewCellText(std::string_view unit, int, int) const {
    windowUse("getListViewCellText", unit);
    return {};
}

int RecordingUi::getListViewRowCount(std::string_view unit) const {
    windowUse("getListViewRowCount", unit);
    return 0;
}

void RecordingUi::deleteAllListViewRows(std::string_view unit) {
    windowUse("deleteAllListViewRows", unit);
}

bool RecordingUi::openCommonDialog(std::string_view unit) {
    windowUse("openCommonDialog", unit);
    return false;
}

void RecordingUi::showAboutWindow() {
    windowUse("showAboutWindow");
}

void RecordingUi::openWithShell(const Text& target) {
    windowUse("openWithShell", target);
}

void PrintTo(const RecordingUi::Box& box, std::ostream* out) {
    *out << "box \"" << box.text << "\" flags " << box.flags << " title \"" << box.title << "\"";
}

}  // namespace vantor::testing
