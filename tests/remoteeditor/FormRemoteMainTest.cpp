// The layout editor's window, offscreen: opening and creating layouts, items by type, adding,
// moving, deleting, colours, and the plug-in commands on the test plug-in.
#include "QtTestMain.h"
#include "RemoteFixture.h"
#include "platform/plugins/TestPluginLog.h"

#include "ColorPickerDialog.h"
#include "FormRemoteMain.h"

#include "data/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>


#include <gmock/gmock.h>
#include <gtest/gtest.h>

using platform::desktop::Button;
using testing::ElementsAre;

namespace {

class FormRemoteMainTest : public testing::Test {
protected:
    FormRemoteMainTest() { TestPrompts().ClearLog(); }

    // A layout made from a built-in one, with `plugin` in its [MAIN] Plugin.
    std::string MakeLayout(const std::string& name, const BuiltInRemote& remote, const std::string& plugin = {}) {
        RemoteLayoutDocument document(program.Paths());
        document.RenameRemote((program / ("Remotes/" + name)).string());
        document.CreateFromBuiltIn(remote);
        document.SetPlugin(plugin);
        document.SaveRemote();
        return document.RemoteFileName;
    }

    std::unique_ptr<TFormRemoteMain> Open(const std::string& remoteFile) {
        auto window = std::make_unique<TFormRemoteMain>(TestPrompts(), program.Paths());
        TestPrompts().QueueFiles({remoteFile});
        window->actOpenRemote->trigger();
        return window;
    }

    // Makes the grid's row of item `id` current, as a click on it would.
    static void SelectItem(TFormRemoteMain& window, int id) {
        auto& items = window.Document().cdsCodeData;
        ASSERT_TRUE(items.Locate("ID", std::to_string(id)));
        const int row = items.RecNo() - 1;
        // From no row to the item's row, so that the grid reports a change even when it was there.
        window.DBGrid1->setCurrentIndex({});
        window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(row, 1));
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : TestPrompts().Messages())
            texts.push_back(message.text);
        return texts;
    }

    RemoteProgramFolder program;
};

TEST_F(FormRemoteMainTest, OpeningALayoutBuildsItsCanvas) {
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Remote Control Editor - Den.rmc"));
    EXPECT_EQ(window->ItemControls.size(), 23u);
    EXPECT_EQ(window->cbRemoteType->currentText(), QStringLiteral("Plugin"));
    EXPECT_EQ(window->dbEditor->count(), 1);
    EXPECT_EQ(window->dbEditor->itemText(0), QStringLiteral("Channel Editor"));
    EXPECT_FALSE(window->Canvas->Image1->pixmap().isNull());
    // Pictures are loaded and sized to themselves.
    auto* power = qobject_cast<QLabel*>(window->FindItemControl(8));
    ASSERT_NE(power, nullptr);
    EXPECT_FALSE(power->pixmap().isNull());
    EXPECT_EQ(power->pos(), QPoint(43, 22));
    EXPECT_EQ(power->size(), power->pixmap().size());
    EXPECT_NE(qobject_cast<QLineEdit*>(window->FindItemControl(43)), nullptr);
    EXPECT_TRUE(window->actSave->isEnabled());
    EXPECT_TRUE(window->cbPlugins->isEnabled());
    EXPECT_FALSE(window->Modified());
    // Building the canvas changes no row.
    EXPECT_EQ(window->Document().cdsCodeData.ChangeCount(), 0);
    EXPECT_FALSE(window->gbPlugin->isHidden());
    EXPECT_FALSE(window->dbCode->isHidden());
    EXPECT_TRUE(TestPrompts().Log().size() == 1); // the open dialog only
}

TEST_F(FormRemoteMainTest, ATunerCardLayoutHidesTheCodeAndPluginControls) {
    auto window = Open(MakeLayout("tv.rmc", TunerBuiltInRemote()));
    EXPECT_EQ(window->cbRemoteType->currentText(), QStringLiteral("TV Tuner Card"));
    for (QWidget* hidden : std::initializer_list<QWidget*>{window->dbCode, window->lCode, window->bbTestcode,
                                                           window->bbLearnCode, window->gbPlugin})
        EXPECT_TRUE(hidden->isHidden());
    window->cbRemoteType->setCurrentIndex(1);
    EXPECT_FALSE(window->gbPlugin->isHidden());
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->Document().EditedRemote.TVTunerType, "Plugin");
}

TEST_F(FormRemoteMainTest, TheRemoteTypeIsChosenIgnoringCaseAndAnUnknownPluginSelectsNone) {
    program.AddPlugin("ir.cfg", "Infrared", "ir.so", TEST_PLUGIN_COMPLETE);
    const std::string remote =
        program.Write("Remotes/lower.rmc", "[MAIN]\r\nTVTunerType=plugin\r\nPlugin=gone.so\r\n").string();
    auto window = Open(remote);
    EXPECT_EQ(window->cbRemoteType->currentText(), QStringLiteral("Plugin"));
    EXPECT_EQ(window->cbPlugins->currentIndex(), -1);
    EXPECT_FALSE(window->bbConfigurePlugin->isEnabled());
    EXPECT_FALSE(window->gbPlugin->isHidden());
    // The commands do nothing without a plug-in.
    window->bbConfigurePluginClick();
    EXPECT_EQ(TestPrompts().Messages().size(), 0u);
}

TEST_F(FormRemoteMainTest, ControlsAreEnabledByTheSelectedItemsType) {
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
    const struct {
        int id;
        bool image, code, editor, settings;
    } cases[] = {
        {20, true, true, false, false}, // Image
        {44, true, false, true, false}, // Chbtn
        {43, false, false, false, true}, // Chan
    };
    for (const auto& c : cases) {
        SelectItem(*window, c.id);
        EXPECT_EQ(window->dbImage->isEnabled(), c.image) << c.id;
        EXPECT_EQ(window->bbSelectImage->isEnabled(), c.image) << c.id;
        EXPECT_EQ(window->dbCode->isEnabled(), c.code) << c.id;
        EXPECT_EQ(window->bbTestcode->isEnabled(), c.code) << c.id;
        EXPECT_EQ(window->bbLearnCode->isEnabled(), c.code) << c.id;
        EXPECT_EQ(window->dbEditor->isEnabled(), c.editor) << c.id;
        EXPECT_EQ(window->bbSettings->isEnabled(), c.settings) << c.id;
        EXPECT_TRUE(window->dbText->isEnabled());
    }
    SelectItem(*window, 13);
    EXPECT_EQ(window->dbText->text(), QStringLiteral("Channel +"));
    EXPECT_EQ(window->dbChannel->text(), QStringLiteral("+"));
    EXPECT_EQ(window->dbHint->text(), QStringLiteral("Next Channel"));
    EXPECT_EQ(window->dbseTop->value(), 245);

    SelectItem(*window, 44);
    EXPECT_EQ(window->dbEditor->currentText(), QStringLiteral("Channel Editor"));
    window->dbEditor->lineEdit()->selectAll();
    QTest::keyClicks(window->dbEditor->lineEdit(), QStringLiteral("Box 2"));
    EXPECT_EQ(window->Document().ItemString("Editor"), "Box 2");
}

TEST_F(FormRemoteMainTest, ItemsAreAddedNumberedDeletedAndClosingAsksToSave) {
    const std::string remote = program.Write("Remotes/empty.rmc", "[MAIN]\r\nTVTunerType=Plugin\r\n").string();
    auto window = Open(remote);
    window->actAddLabel->trigger();
    window->actAddItem->trigger();
    window->actAddImage->trigger();
    EXPECT_EQ(window->ItemControls.size(), 3u);
    EXPECT_EQ(window->Document().cdsCodeData.RecordCount(), 3);
    EXPECT_EQ(qobject_cast<QPushButton*>(window->FindItemControl(2))->text(), QStringLiteral("New Button"));
    EXPECT_FALSE(qobject_cast<QLabel*>(window->FindItemControl(3))->pixmap().isNull());
    EXPECT_EQ(window->LabelControls.size(), 1u);

    SelectItem(*window, 2);
    TestPrompts().QueueButton(Button::No);
    window->actDeleteItem->trigger();
    EXPECT_EQ(window->ItemControls.size(), 3u);
    TestPrompts().QueueButton(Button::Yes);
    window->actDeleteItem->trigger();
    EXPECT_EQ(window->FindItemControl(2), nullptr);
    window->actAddChannelEditor->trigger();
    EXPECT_NE(window->FindItemControl(4), nullptr);
    EXPECT_EQ(window->dbEditor->count(), 1);

    // Typing a caption changes the item's control at once.
    SelectItem(*window, 1);
    window->dbText->selectAll();
    QTest::keyClicks(window->dbText, QStringLiteral("Volume"));
    EXPECT_EQ(qobject_cast<QLabel*>(window->FindItemControl(1))->text(), QStringLiteral("Volume"));

    window->show();
    TestPrompts().ClearLog();
    TestPrompts().QueueButton(Button::Cancel);
    window->close();
    EXPECT_TRUE(window->isVisible());
    TestPrompts().QueueButton(Button::No);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_THAT(MessageTexts(), ElementsAre("Save changes?", "Save changes?"));
    // No: nothing was written.
    EXPECT_FALSE(std::filesystem::exists(program / "Remotes/empty.rml"));
    EXPECT_FALSE(std::filesystem::exists(program.Paths().MainIniFile));
}

TEST_F(FormRemoteMainTest, SavingWritesTheItemsAndYesSavesOnClose) {
    const std::string remote = program.Write("Remotes/s.rmc", "[MAIN]\r\nTVTunerType=TV Tuner Card\r\n").string();
    auto window = Open(remote);
    window->actAddButton->trigger();
    window->actSave->trigger();
    EXPECT_FALSE(window->Modified());
    EXPECT_NE(program.Read("Remotes/s.rml").find("New Button"), std::string::npos);
    window->actAddLabel->trigger();
    window->show();
    TestPrompts().QueueButton(Button::Yes);
    window->close();
    EXPECT_NE(program.Read("Remotes/s.rml").find("New Label"), std::string::npos);
}

TEST_F(FormRemoteMainTest, TheItemGridShowsATypedTextAtOnceAndKeepsItsRow) {
    const std::string remote = program.Write("Remotes/g.rmc", "[MAIN]\r\nTVTunerType=TV Tuner Card\r\n").string();
    auto window = Open(remote);
    window->show();
    window->actAddLabel->trigger();
    window->actAddButton->trigger();
    const auto* grid = window->DBGrid1->model();
    const int textColumn = *window->Document().cdsCodeData.FieldIndex("Text");
    const int row = window->DBGrid1->currentIndex().row();
    ASSERT_EQ(grid->index(row, textColumn).data().toString(), QStringLiteral("New Button"));

    window->dbText->selectAll();
    QTest::keyClicks(window->dbText, QStringLiteral("Lights"));
    EXPECT_EQ(grid->index(row, textColumn).data().toString(), QStringLiteral("Lights"));
    EXPECT_EQ(window->DBGrid1->currentIndex().row(), row);
    window->actSave->trigger();
    EXPECT_EQ(grid->index(row, textColumn).data().toString(), QStringLiteral("Lights"));
    EXPECT_NE(program.Read("Remotes/g.rml").find("Lights"), std::string::npos);
    // The other row is untouched.
    EXPECT_EQ(grid->index(1 - row, textColumn).data().toString(), QStringLiteral("New Label"));
}

// Each new item's row is the current one and shows whole in the item list, however long the
// list grows, and so does a row made current from the canvas further up.
TEST_F(FormRemoteMainTest, TheItemListShowsItsCurrentRowWhole) {
    const std::string remote = program.Write("Remotes/g.rmc", "[MAIN]\r\nTVTunerType=TV Tuner Card\r\n").string();
    auto window = Open(remote);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableView* grid = window->DBGrid1;
    const auto wholeInView = [grid] {
        const QRect row = grid->visualRect(grid->currentIndex());
        return !row.isEmpty() && grid->viewport()->rect().contains(row);
    };
    for (int item = 1; item <= 30; ++item) {
        window->actAddButton->trigger();
        EXPECT_TRUE(QTest::qWaitFor(wholeInView, 1000)) << "item " << item;
        ASSERT_EQ(grid->currentIndex().row(), window->Document().cdsCodeData.RecNo() - 1);
    }
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0) << "the list scrolls";
    SelectItem(*window, 2);
    EXPECT_TRUE(QTest::qWaitFor(wholeInView, 1000));
}

// One Tab leaves the item list, whatever its length; arrows move from item to item in it.
TEST_F(FormRemoteMainTest, TabLeavesTheItemListAndArrowsMoveInIt) {
    const std::string remote = program.Write("Remotes/t.rmc", "[MAIN]\r\nTVTunerType=TV Tuner Card\r\n").string();
    auto window = Open(remote);
    for (int item = 0; item < 5; ++item)
        window->actAddButton->trigger();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTableView* grid = window->DBGrid1;
    SelectItem(*window, 2);
    const int row = grid->currentIndex().row();
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }, 1000));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex().row(), row);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
    QTest::keyClick(grid, Qt::Key_Backtab);
    EXPECT_FALSE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
}

TEST_F(FormRemoteMainTest, DraggingAnItemStoresItsNewPosition) {
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
    QWidget* key = window->FindItemControl(20);
    ASSERT_NE(key, nullptr);
    const QPoint grip(5, 5);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, key->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(key, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(12, 30), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(12, 30), Qt::NoButton);
    EXPECT_EQ(key->pos(), QPoint(53 + 12, 205 + 30));
    auto& items = window->Document().cdsCodeData;
    EXPECT_EQ(items.FieldByName("ID").AsInteger(), 20);
    EXPECT_EQ(items.FieldByName("Top").AsInteger(), 235);
    EXPECT_EQ(items.FieldByName("Left").AsInteger(), 65);
    EXPECT_EQ(window->dbseTop->value(), 235);
    EXPECT_EQ(window->dbseLeft->value(), 65);
    EXPECT_TRUE(window->Modified());
}

TEST_F(FormRemoteMainTest, AnArrowClickMovesTheControlTypingOnlyTheRow) {
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
    SelectItem(*window, 43);
    QWidget* box = window->FindItemControl(43);
    window->dbseTop->setValue(140);
    EXPECT_EQ(window->Document().ItemString("Top"), "140");
    EXPECT_EQ(box->y(), 133);
    window->dbseLeft->stepBy(1);
    EXPECT_EQ(box->pos(), QPoint(38, 140));
    EXPECT_EQ(window->Document().ItemString("Left"), "38");
}

// A new label has no colour: the real dialog opens at "no colour", and OK without a pick
// leaves the label transparent and its row without a colour.
TEST_F(FormRemoteMainTest, OkInTheColourDialogOnATransparentLabelChangesNothing) {
    const std::string remote = program.Write("Remotes/n.rmc", "[MAIN]\r\n").string();
    auto window = Open(remote);
    window->actAddLabel->trigger();
    auto* label = qobject_cast<QLabel*>(window->FindItemControl(1));
    ASSERT_NE(label, nullptr);
    const bool filled = label->autoFillBackground();
    QString shown = QStringLiteral("unset");
    QTimer::singleShot(0, [&shown] {
        auto* dialog = dynamic_cast<TfrmColorPickerV2*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->eSelected->text();
        QTest::mouseClick(dialog->Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    window->Document().SetModified(false);
    window->miColor->trigger();
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(label->autoFillBackground(), filled);
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_TRUE(window->Document().cdsCodeData.FieldByName("Color").IsNull());
}

TEST_F(FormRemoteMainTest, ColoursComeFromThePickerAndNoColourMakesALabelTransparent) {
    const std::string remote = program.Write("Remotes/c.rmc", "[MAIN]\r\n").string();
    auto window = Open(remote);
    window->actAddLabel->trigger();
    auto* label = qobject_cast<QLabel*>(window->FindItemControl(1));
    std::vector<std::string> answers{"x", "00FF00", "", "0000FF"};
    std::vector<QColor> offered;
    window->FPickColor = [&](const QColor& color) {
        offered.push_back(color);
        const std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    window->Document().SetModified(false);
    window->miColor->trigger();
    EXPECT_FALSE(window->Modified());
    EXPECT_TRUE(window->Document().cdsCodeData.FieldByName("Color").IsNull());
    window->miColor->trigger();
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(window->Document().ItemString("Color"), "00FF00");
    window->miColor->trigger();
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(window->Document().ItemString("Color"), "");
    window->miFontColor->trigger();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(window->Document().ItemString("FontColor"), "0000FF");
    EXPECT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[2], QColor(0, 255, 0));

    window->FPickFont = [](const QFont& font) -> std::optional<QFont> {
        QFont chosen = font;
        chosen.setPointSize(14);
        chosen.setItalic(true);
        return chosen;
    };
    window->miFont->trigger();
    EXPECT_EQ(window->Document().ItemString("fontsize"), "14");
    EXPECT_EQ(window->Document().ItemString("Fontstyle"), "2");
    EXPECT_EQ(window->Document().ItemString("FontColor"), "0000FF");
    EXPECT_EQ(label->font().pointSize(), 14);
}

TEST_F(FormRemoteMainTest, ThePluginCommandsReachTheSelectedPlugin) {
    TestPluginLog log;
    program.AddPlugin("ir.cfg", "Infrared", "ir.so", TEST_PLUGIN_COMPLETE);
    program.AddPlugin("plain.cfg", "Plain", "plain.so", TEST_PLUGIN_NOCONFIG);
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote(), "ir.so"));
    ASSERT_EQ(window->cbPlugins->count(), 2);
    EXPECT_EQ(window->cbPlugins->currentText(), QStringLiteral("Infrared"));
    EXPECT_EQ(window->PluginFiles, (std::vector<std::string>{"ir.cfg", "plain.cfg"}));
    EXPECT_TRUE(window->bbConfigurePlugin->isEnabled());

    SelectItem(*window, 22);
    log.Learn("0000 0071 0011");
    QTest::mouseClick(window->bbLearnCode, Qt::LeftButton);
    EXPECT_EQ(window->Document().ItemString("Code"), "0000 0071 0011");
    EXPECT_EQ(window->dbCode->toPlainText(), QStringLiteral("0000 0071 0011"));
    EXPECT_TRUE(window->Modified());
    QTest::mouseClick(window->bbTestcode, Qt::LeftButton);
    QTest::mouseClick(window->bbConfigurePlugin, Qt::LeftButton);

    window->cbPlugins->setCurrentIndex(1);
    EXPECT_EQ(window->Document().EditedRemote.Plugin, "plain.so");
    QTest::mouseClick(window->bbConfigurePlugin, Qt::LeftButton);
    EXPECT_THAT(log.Calls(), ElementsAre("GetCode", "Transmit 0000 0071 0011", "ConfigPlugin"));
    EXPECT_THAT(MessageTexts(), ElementsAre("Configure function not found in plugin"));
}

TEST_F(FormRemoteMainTest, PicturesInsideTheProgramFolderAreStoredRelative) {
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
    SelectItem(*window, 44);
    const std::string key = program.Paths().RemoteImagesPath + "chb_9.gif";
    TestPrompts().QueueFiles({key});
    window->bbSelectImage->click();
    EXPECT_EQ(window->Document().ItemString("ImageFile"), "..\\Remotes\\images\\chb_9.gif");
    EXPECT_EQ(window->dbImage->text(), QStringLiteral("..\\Remotes\\images\\chb_9.gif"));
    EXPECT_EQ(qobject_cast<QLabel*>(window->FindItemControl(44))->pixmap().size(), QSize(20, 18));
    const auto& request = TestPrompts().Log().back().file;
    EXPECT_EQ(request.fileName, program.Paths().RemoteImagesPath + "change5.gif");

    window->Document().SetModified(false);
    ExportRemoteBackground(TunerBuiltInRemote(), program.Paths().RemoteImagesPath);
    TestPrompts().QueueFiles({program.Paths().RemoteImagesPath + "MediumBlack.gif"});
    window->bbBGImage->click();
    EXPECT_EQ(window->eBGImage->text(), QStringLiteral("..\\Remotes\\images\\MediumBlack.gif"));
    EXPECT_EQ(window->Document().EditedRemote.Imagefile, "..\\Remotes\\images\\MediumBlack.gif");
    EXPECT_TRUE(window->Modified());
    const QImage background = window->Canvas->Image1->pixmap().toImage();
    EXPECT_LT(background.pixelColor(60, 200).blue(), 100);
}

TEST_F(FormRemoteMainTest, TheSkinsMenuAppliesAndStoresASkin) {
    const auto skin = program.Write("skins/Plain.skn", "QLabel { }");
    auto window = std::make_unique<TFormRemoteMain>(TestPrompts(), program.Paths());
    ASSERT_EQ(window->miSkins->actions().size(), 1);
    window->miSkins->actions()[0]->trigger();
    EXPECT_TRUE(window->miSkins->actions()[0]->isChecked());
    EXPECT_EQ(platform::data::IniFile(program.Paths().MainIniFile).ReadString("MAIN", "SKINFILE", "?"), skin.string());
    qApp->setStyleSheet({});
}

TEST_F(FormRemoteMainTest, ANewLayoutIsCreatedFromTheBuiltInOneAndSaved) {
    auto window = std::make_unique<TFormRemoteMain>(TestPrompts(), program.Paths());
    TestPrompts().QueueSaveFile((program / "Remotes/Bedroom").string());
    window->actNewTVTuner->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Remote Control Editor - Bedroom.rmc"));
    EXPECT_EQ(window->ItemControls.size(), 20u);
    EXPECT_EQ(window->cbRemoteType->currentText(), QStringLiteral("TV Tuner Card"));
    EXPECT_TRUE(window->gbPlugin->isHidden());
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(window->Document().cdsCodeData.ChangeCount(), 0);
    EXPECT_EQ(ReadRemoteRecord(program / "Remotes/Bedroom.rmc").TVTunerType, "TV Tuner Card");
    EXPECT_TRUE(std::filesystem::exists(program / "Remotes/Bedroom.rml"));

    // A cancelled save dialog leaves the open layout as it was.
    window->actNewPlugin->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Remote Control Editor - Bedroom.rmc"));
    EXPECT_EQ(window->ItemControls.size(), 20u);
}


// Cancelled, or onto a damaged item table or a sound one without the ID column that items
// are found by.
TEST_F(FormRemoteMainTest, ALayoutThatCannotBeOpenedLeavesTheOpenOneAsItWas) {
    const struct {
        std::string items, message;
    } cases[] = {
        {"<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIE", "Broken.rml"},
        {"<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"Text\" fieldtype=\"string\" WIDTH=\"50\"/>"
         "<FIELD attrname=\"type\" fieldtype=\"string\" WIDTH=\"8\"/></FIELDS><PARAMS/></METADATA>"
         "<ROWDATA><ROW Text=\"a\" type=\"Label\"/></ROWDATA></DATAPACKET>",
         "column ID is missing"},
    };
    const std::string den = MakeLayout("Den.rmc", PluginBuiltInRemote());
    const std::string denItems = program.Read("Remotes/Den.rml");
    const std::string broken = program.Write("Remotes/Broken.rmc", "[MAIN]\r\nTVTunerType=Plugin\r\n").string();
    for (const auto& c : cases) {
        program.Write("Remotes/Broken.rml", c.items);
        auto window = Open(den);
        const auto shown = window->ItemControls.size();
        // A cancelled open dialog leaves the layout with its channel editors offered.
        TestPrompts().QueueFiles({});
        window->actOpenRemote->trigger();
        EXPECT_EQ(window->dbEditor->count(), 1);

        TestPrompts().ClearLog();
        TestPrompts().QueueFiles({broken});
        window->actOpenRemote->trigger();
        ASSERT_EQ(TestPrompts().Messages().size(), 1u) << c.message;
        EXPECT_THAT(TestPrompts().Messages()[0].text, ::testing::HasSubstr(c.message));
        // The open layout stays open and shown.
        EXPECT_EQ(window->Document().RemoteFileName, den);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Remote Control Editor - Den.rmc"));
        EXPECT_EQ(window->ItemControls.size(), shown);
        EXPECT_EQ(window->dbEditor->count(), 1);

        // Saving now saves that layout, and the other is left for its owner to mend.
        window->actSave->trigger();
        EXPECT_EQ(program.Read("Remotes/Broken.rml"), c.items);
        EXPECT_EQ(program.Read("Remotes/Broken.rmc"), "[MAIN]\r\nTVTunerType=Plugin\r\n");
        EXPECT_EQ(program.Read("Remotes/Den.rml"), denItems);
        // The open layout goes on numbering its own items.
        window->actAddLabel->trigger();
        EXPECT_EQ(window->Document().cdsCodeData.FieldByName("ID").AsInteger(), 46);
    }
}

TEST_F(FormRemoteMainTest, ClosingStaysOpenWhenTheAnsweredSaveFails) {
    const std::string codeFile = (program / "gone/items.rml").string();
    const std::string remote =
        program.Write("Remotes/away.rmc", "[MAIN]\r\nCodefile=" + codeFile + "\r\nTVTunerType=Plugin\r\n").string();
    auto window = Open(remote);
    window->actAddLabel->trigger();
    window->show();
    TestPrompts().ClearLog();
    TestPrompts().QueueButton(Button::Yes);
    window->close();
    ASSERT_EQ(TestPrompts().Messages().size(), 2u);
    EXPECT_EQ(TestPrompts().Messages()[1].kind, platform::desktop::MessageKind::Error);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->ItemControls.size(), 1u);
    // With the folder there, the same answer saves and closes.
    std::filesystem::create_directories(program / "gone");
    TestPrompts().QueueButton(Button::Yes);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(std::filesystem::exists(codeFile));
}

TEST_F(FormRemoteMainTest, ClosingLeavesAMissingMainIniMissingAndWritesIntoAnExistingOne) {
    {
        auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
        window->show();
        window->close();
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_FALSE(std::filesystem::exists(program.Paths().MainIniFile));

    program.Write("main.ini", "[AudioFileTypes]\r\nMP3=\r\n");
    auto window = std::make_unique<TFormRemoteMain>(TestPrompts(), program.Paths());
    window->show();
    window->close();
    const std::string ini = program.Read("main.ini");
    EXPECT_EQ(ini.rfind("[AudioFileTypes]\r\nMP3=\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("[FormRemoteMain]"), std::string::npos) << ini;
}

TEST_F(FormRemoteMainTest, ThePopupMenuHasItsOwnSkinsMenu) {
    program.Write("skins/Plain.skn", "QLabel { }");
    program.Write("skins/Dark.skn", "QLabel { }");
    auto window = std::make_unique<TFormRemoteMain>(TestPrompts(), program.Paths());
    ASSERT_EQ(window->pmApp->actions().size(), 1);
    EXPECT_EQ(window->pmApp->actions()[0]->text(), QStringLiteral("Skins"));
    ASSERT_EQ(window->pmSkins->actions().size(), 2);
    ASSERT_EQ(window->miSkins->actions().size(), 2);
    // Choosing in one menu checks its own item only.
    window->pmSkins->actions()[1]->trigger();
    EXPECT_TRUE(window->pmSkins->actions()[1]->isChecked());
    EXPECT_FALSE(window->miSkins->actions()[1]->isChecked());
    qApp->setStyleSheet({});
}

TEST_F(FormRemoteMainTest, AnyKeyInAPropertyBoxAndATextChangingRowMoveMarkTheLayoutChanged) {
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
    SelectItem(*window, 13);
    window->Document().SetModified(false);
    // A key that changes nothing still counts, as in every property box.
    for (QWidget* box : std::initializer_list<QWidget*>{window->dbText, window->dbHint, window->dbChannel,
                                                        window->dbCode, window->dbseTop}) {
        window->Document().SetModified(false);
        QTest::keyClick(box, Qt::Key_Left);
        EXPECT_TRUE(window->Modified()) << box->metaObject()->className();
    }
    EXPECT_EQ(window->Document().cdsCodeData.ChangeCount(), 0);

    // Moving to a row whose text differs changes the Text box, which counts as an edit.
    window->Document().SetModified(false);
    SelectItem(*window, 15);
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->Document().cdsCodeData.ChangeCount(), 0);
}

TEST_F(FormRemoteMainTest, AKeyDraggedOntoAnotherStaysOnTopOfIt) {
    auto window = Open(MakeLayout("Den.rmc", PluginBuiltInRemote()));
    // Key 8 comes before key 20 in the table, so it was laid on the canvas first, under it.
    QWidget* key = window->FindItemControl(8);
    QWidget* other = window->FindItemControl(20);
    ASSERT_NE(key, nullptr);
    ASSERT_NE(other, nullptr);
    const QPoint grip(2, 2);
    const QPoint onto = other->pos() - key->pos();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, key->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(key, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + onto, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + onto, Qt::NoButton);
    ASSERT_EQ(key->pos(), other->pos());
    EXPECT_EQ(window->Canvas->childAt(other->pos() + QPoint(1, 1)), key);
}

TEST_F(FormRemoteMainTest, AButtonCaptionShowsItsMarkupAsFormatting) {
    const std::string remote = program.Write("Remotes/b.rmc", "[MAIN]\r\n").string();
    auto window = Open(remote);
    window->actAddButton->trigger();
    auto* button = qobject_cast<QPushButton*>(window->FindItemControl(1));
    ASSERT_NE(button, nullptr);
    button->resize(120, 40);
    auto redPixels = [&] {
        const QImage shot = button->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                red += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
            }
        return red;
    };
    window->dbText->selectAll();
    QTest::keyClicks(window->dbText, QStringLiteral("<font color=\"#FF0000\">Vol</font>"));
    EXPECT_EQ(button->text(), QStringLiteral("<font color=\"#FF0000\">Vol</font>"));
    EXPECT_GT(redPixels(), 0);
    window->dbText->selectAll();
    QTest::keyClicks(window->dbText, QStringLiteral("Vol"));
    EXPECT_EQ(redPixels(), 0);
    // Bold markup draws the caption as the bold font does.
    auto grabWith = [&](const QString& caption, bool bold) {
        button->setText(caption);
        QFont font = button->font();
        font.setBold(bold);
        button->setFont(font);
        return button->grab().toImage();
    };
    EXPECT_EQ(grabWith(QStringLiteral("<b>Vol</b>"), false), grabWith(QStringLiteral("Vol"), true));
    EXPECT_NE(grabWith(QStringLiteral("<b>Vol</b>"), false), grabWith(QStringLiteral("Vol"), false));
}

} // namespace
