/*
 * Carries out the window operations on units given by name. A method looks its unit up through
 * find or findAs, then acts according to the kind of Qt object it got; an unknown name or an
 * unsuitable kind throws std::logic_error, while a row or item index out of range gives an empty
 * result or no selection, or is ignored. The file dialogs are not widgets and live in dialogs_
 * under their unit names. Selecting and clearing from code block the widget's signals, so handlers
 * bound to them do not run as if the user had acted.
 */
#include "platform/gui/qt_platform_ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <stdexcept>

#include "common/unit_names.h"
#include "platform/gui/colours.h"
#include "platform/gui/confirming_combo_box.h"

namespace vantor::gui {

namespace {

// Dynamic property in which setTextColour leaves the raw number for textColour to read back.
constexpr const char* kTextColourProperty = "vantorTextColour";

// The length is passed explicitly, so the conversion does not stop at a zero byte.
QString toQString(const Text& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
Text toText(const QString& text) {
    // The named array keeps the bytes alive until Text has copied them.
    const QByteArray utf8 = text.toUtf8();
    return Text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

// The window and the interaction are held by reference and must outlive this object. Both file
// dialogs start without a confirmed path, so fileName is empty for them at first.
QtPlatformUi::QtPlatformUi(MainWindow& mainWindow, Interaction& interaction,
                           AboutWindowHandlers aboutHandlers, AboutContent aboutContent)
    : main_(mainWindow),
      interaction_(interaction),
      aboutHandlers_(std::move(aboutHandlers)),
      aboutContent_(std::move(aboutContent)) {
    dialogs_.emplace(Text(unit::BIOS通用对话框), CommonDialog{"AMI BIOS文件(*.ROM)", {}});
    dialogs_.emplace(Text(unit::LOGO通用对话框), CommonDialog{"图片文件(*.BMP *.JPG *.PCX)", {}});
}

// Never returns null. The main window is searched first, so a name present in both windows means
// the main window's unit. The result is a QObject because timers are units too.
QObject* QtPlatformUi::find(std::string_view unit) const {
    const QString name = QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
    if (auto* found = main_.findChild<QObject*>(name)) {
        return found;
    }
    if (about_) {
        if (auto* found = about_->findChild<QObject*>(name)) {
            return found;
        }
    }
    // A misspelt unit is a programming error, reported through the fatal-error path.
    throw std::logic_error("no unit named " + std::string(unit));
}

// Keeps two mistakes apart: a name that does not exist throws in find, a unit of the wrong kind
// throws here. Callers can use the pointer without a check.
template <typename T>
T* QtPlatformUi::findAs(std::string_view unit) const {
    auto* object = qobject_cast<T*>(find(unit));
    if (object == nullptr) {
        throw std::logic_error("unit " + std::string(unit) + " is of another kind");
    }
    return object;
}

// isEnabled is also false while a parent widget is disabled, so this can be true for a unit that
// setDisabled was never called on.
bool QtPlatformUi::disabled(std::string_view unit) const {
    return !findAs<QWidget>(unit)->isEnabled();
}

void QtPlatformUi::setDisabled(std::string_view unit, bool value) {
    findAs<QWidget>(unit)->setEnabled(!value);
}

// An edit's content is its text; for other units the content is the caption.
Text QtPlatformUi::content(std::string_view unit) const {
    QObject* object = find(unit);
    if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        return toText(edit->text());
    }
    return caption(unit);
}

void QtPlatformUi::setContent(std::string_view unit, const Text& value) {
    QObject* object = find(unit);
    if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        edit->setText(toQString(value));
        // setText leaves the cursor at the end; moving it to the start shows the beginning of a
        // text too long for the box, such as a path.
        edit->setCursorPosition(0);
        return;
    }
    setCaption(unit, value);
}

// Reads the stored number and not the palette, so the caller gets back exactly what was set. A
// unit whose colour was never set reports 0.
std::uint32_t QtPlatformUi::textColour(std::string_view unit) const {
    const QVariant stored = findAs<QWidget>(unit)->property(kTextColourProperty);
    return stored.isValid() ? stored.toUInt() : 0;
}

void QtPlatformUi::setTextColour(std::string_view unit, std::uint32_t value) {
    auto* widget = findAs<QWidget>(unit);
    widget->setProperty(kTextColourProperty, value);
    QPalette p = widget->palette();
    const QColor colour = colourFromBgr(value);
    // Both roles are set because widgets differ in the one they draw with: labels use WindowText,
    // edits and lists use Text.
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    widget->setPalette(p);
}

// Tries the kinds in turn; QAbstractButton covers push buttons and check boxes alike. A unit
// without a text of its own, such as a list, ends in the exception.
Text QtPlatformUi::caption(std::string_view unit) const {
    QObject* object = find(unit);
    if (auto* label = qobject_cast<QLabel*>(object)) {
        return toText(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        return toText(button->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(object)) {
        return toText(group->title());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        return toText(edit->text());
    }
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow()) {
        return toText(widget->windowTitle());
    }
    throw std::logic_error("unit " + std::string(unit) + " has no caption");
}

void QtPlatformUi::setCaption(std::string_view unit, const Text& value) {
    QObject* object = find(unit);
    if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(toQString(value));
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(toQString(value));
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(toQString(value));
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        // Unlike setContent, this leaves the cursor at the end of the text.
        edit->setText(toQString(value));
    } else {
        throw std::logic_error("unit " + std::string(unit) + " has no caption");
    }
}

// Indexes count from 0, and -1 means that nothing is selected, for all three kinds.
int QtPlatformUi::currentSelection(std::string_view unit) const {
    QObject* object = find(unit);
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        return combo->currentIndex();
    }
    if (auto* list = qobject_cast<QListWidget*>(object)) {
        return list->currentRow();
    }
    if (auto* view = qobject_cast<QTreeWidget*>(object)) {
        QTreeWidgetItem* item = view->currentItem();
        return item ? view->indexOfTopLevelItem(item) : -1;
    }
    throw std::logic_error("unit " + std::string(unit) + " has no selection");
}

// An index out of range clears the selection: in a combo box of three items, 2 selects the last
// one, while 3 and -1 leave none selected. Lists and views also scroll to the item chosen.
void QtPlatformUi::setCurrentSelection(std::string_view unit, int index) {
    QObject* object = find(unit);
    const QSignalBlocker quiet(object);
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
        list->setCurrentRow(index);
        if (QListWidgetItem* item = list->item(index)) {
            list->scrollToItem(item);
        }
    } else if (auto* view = qobject_cast<QTreeWidget*>(object)) {
        QTreeWidgetItem* item = view->topLevelItem(index);
        // topLevelItem gives null for a row that does not exist, and a null current item means no
        // selection.
        view->setCurrentItem(item);
        if (item) {
            view->scrollToItem(item);
        }
    } else {
        throw std::logic_error("unit " + std::string(unit) + " has no selection");
    }
}

bool QtPlatformUi::checked(std::string_view unit) const {
    return findAs<QAbstractButton>(unit)->isChecked();
}

// Signals are not blocked here: a change emits toggled, but clicked is left to real clicks.
void QtPlatformUi::setChecked(std::string_view unit, bool value) {
    findAs<QAbstractButton>(unit)->setChecked(value);
}

// A stopped timer reports 0 even though Qt still remembers its last period; this matches
// setInterval, where 0 stops it.
int QtPlatformUi::interval(std::string_view unit) const {
    auto* timer = findAs<QTimer>(unit);
    return timer->isActive() ? timer->interval() : 0;
}

void QtPlatformUi::setInterval(std::string_view unit, int milliseconds) {
    auto* timer = findAs<QTimer>(unit);
    // Qt would run a timer of period 0 on every pass of the event loop, so 0 and below have to
    // stop it instead.
    if (milliseconds <= 0) {
        timer->stop();
        return;
    }
    // Starting a running timer begins a new period: after 300 of 500 ms, setting 500 again means
    // waiting the full 500.
    timer->start(milliseconds);
}

// The path confirmed last in this dialog, empty before the first confirmation. A cancelled dialog
// does not change it.
Text QtPlatformUi::fileName(std::string_view unit) const {
    const auto it = dialogs_.find(unit);
    if (it == dialogs_.end()) {
        throw std::logic_error("no dialog named " + std::string(unit));
    }
    return it->second.confirmedPath;
}

// Focus moved from code reaches MainWindow::eventFilter like a click does, so giving it to a path
// box can run that box's focus handler.
void QtPlatformUi::setUnitFocus(std::string_view unit) {
    findAs<QWidget>(unit)->setFocus(Qt::OtherFocusReason);
}

// Returns the new item's index: the item is appended, so the first one gives 0.
int QtPlatformUi::addListBoxItem(std::string_view unit, const Text& text) {
    auto* list = findAs<QListWidget>(unit);
    list->addItem(toQString(text));
    return list->count() - 1;
}

int QtPlatformUi::getListBoxItemCount(std::string_view unit) const {
    return findAs<QListWidget>(unit)->count();
}

// Empty text stands both for an index out of range and for an item without text;
// getListBoxItemCount tells them apart.
Text QtPlatformUi::getListBoxItemText(std::string_view unit, int index) const {
    QListWidgetItem* item = findAs<QListWidget>(unit)->item(index);
    return item ? toText(item->text()) : Text();
}

void QtPlatformUi::clearListBox(std::string_view unit) {
    auto* list = findAs<QListWidget>(unit);
    const QSignalBlocker quiet(list);
    list->clear();
}

int QtPlatformUi::addComboBoxItem(std::string_view unit, const Text& text) {
    auto* combo = findAs<QComboBox>(unit);
    // Qt selects the first item added to an empty combo box by itself; the blocker hides that
    // change and the reset below.
    const QSignalBlocker quiet(combo);
    combo->addItem(toQString(text));
    // Windows leaves a new drop-down list without a selection until something selects an item.
    if (combo->count() == 1) {
        combo->setCurrentIndex(-1);
    }
    return combo->count() - 1;
}

int QtPlatformUi::getComboBoxItemCount(std::string_view unit) const {
    return findAs<QComboBox>(unit)->count();
}

Text QtPlatformUi::getComboBoxItemText(std::string_view unit, int index) const {
    auto* combo = findAs<QComboBox>(unit);
    return index >= 0 && index < combo->count() ? toText(combo->itemText(index)) : Text();
}

void QtPlatformUi::clearComboBox(std::string_view unit) {
    auto* combo = findAs<QComboBox>(unit);
    const QSignalBlocker quiet(combo);
    combo->clear();
}

// Adds a row at the end and returns its index; the other cells are filled through
// setListViewCellText.
int QtPlatformUi::insertListViewRow(std::string_view unit, const Text& caption) {
    auto* view = findAs<QTreeWidget>(unit);
    // Constructing the item with the view as parent appends it and hands over its ownership.
    auto* item = new QTreeWidgetItem(view);
    // Cells do not take over the header's alignment, so it is copied column by column.
    for (int column = 0; column < view->columnCount(); ++column) {
        item->setTextAlignment(column,
                               Qt::Alignment(QFlag(view->headerItem()->textAlignment(column))));
    }
    item->setText(0, toQString(caption));
    return view->topLevelItemCount() - 1;
}

// A row or column that does not exist is ignored without an error.
void QtPlatformUi::setListViewCellText(std::string_view unit, int row, int column,
                                       const Text& text) {
    auto* view = findAs<QTreeWidget>(unit);
    if (QTreeWidgetItem* item = view->topLevelItem(row);
        item && column >= 0 && column < view->columnCount()) {
        item->setText(column, toQString(text));
    }
}

Text QtPlatformUi::getListViewCellText(std::string_view unit, int row, int column) const {
    auto* view = findAs<QTreeWidget>(unit);
    QTreeWidgetItem* item = view->topLevelItem(row);
    if (item == nullptr || column < 0 || column >= view->columnCount()) {
        return {};
    }
    return toText(item->text(column));
}

int QtPlatformUi::getListViewRowCount(std::string_view unit) const {
    return findAs<QTreeWidget>(unit)->topLevelItemCount();
}

void QtPlatformUi::deleteAllListViewRows(std::string_view unit) {
    auto* view = findAs<QTreeWidget>(unit);
    const QSignalBlocker quiet(view);
    view->clear();
}

bool QtPlatformUi::openCommonDialog(std::string_view unit) {
    const auto it = dialogs_.find(unit);
    if (it == dialogs_.end()) {
        throw std::logic_error("no dialog named " + std::string(unit));
    }
    // A reference, so that the new path is written into the map's entry.
    CommonDialog& dialog = it->second;
    const auto chosen =
        interaction_.chooseFileToOpen({Text(unit), dialog.nameFilter, dialog.confirmedPath});
    // Cancelling keeps the earlier path, which the next opening offers again.
    if (!chosen) {
        return false;
    }
    dialog.confirmedPath = *chosen;
    return true;
}

void QtPlatformUi::showMessageBox(const Text& text, int flags, const Text& title) {
    interaction_.showMessageBox(text, flags, title);
}

// Blocks until the window closes. about_ is set only around exec, so that handlers running
// meanwhile can reach the window's units by name, and it is cleared before the local window goes
// out of scope.
void QtPlatformUi::showAboutWindow() {
    AboutWindow window(aboutHandlers_, aboutContent_,
                       [this](const Text& target) { interaction_.openWithShell(target); });
    about_ = &window;
    window.exec();
    about_ = nullptr;
}

void QtPlatformUi::openWithShell(const Text& target) {
    interaction_.openWithShell(target);
}

}  // namespace vantor::gui
