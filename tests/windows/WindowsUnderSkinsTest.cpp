// Every window of the four programs on a real X server (an Xvfb this program starts itself),
// under each shipped skin and the built-in look: every caption and tab caption whole, spin-box
// arrows drawn, disabled buttons told apart from enabled ones, link labels readable, icons and
// the outlines of check boxes, radio buttons and slider grooves and handles standing out, the
// user's colours drawn; fixed-size windows without a maximise function; titles as the windows
// set them; main windows centred on the screen; and the program's hint pause. The server's
// notices show whole; every page of the colour picker shows the current colour, and the layout
// editor opens the picker at an item's colour. Screenshots of the server window (with its
// notices), the library manager on its video catalogue, the user manager and its "Add User"
// dialog, the layout editor, the colour picker and each of its pages, and a set of sample
// controls under each skin are kept in the test's build folder.
#include "AddUserWizard.h"
#include "AppPaths.h"
#include "ColorPickerDialog.h"
#include "ColorPickers.h"
#include "FileTypes.h"
#include "FileTypesForm.h"
#include "FormAutoConfig.h"
#include "FormCustom.h"
#include "FormRemoteMain.h"
#include "MiscUtils.h"
#include "OstrelMain.h"
#include "ShelvorProgram.h"

#include "data/IniFile.h"
#include "desktop/ApplicationTitle.h"
#include "desktop/EventGuard.h"
#include "desktop/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "support/XvfbServer.h"
#include "windows/WidgetChecks.h"
#include "windows/XWindowProperties.h"
#include "desktop/WrappingStatusBar.h"
#include "remoteeditor/PickerFollowCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

namespace {

platform::desktop::ScriptedPrompts& Prompts() {
    static platform::desktop::ScriptedPrompts prompts;
    return prompts;
}

const char* const kSkins[] = {"", "Birch.skn", "Harbour.skn", "Slate.skn"};

// One window as a program opens it, in a program folder of its own.
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(const ProgramPaths& paths)> open;
    bool fixedSize = false;
    bool centredOnScreen = false;
    int hintPause = 0; // the program's hint pause in ms; 0: the window sets none
    bool screenshot = false;
    // Checks of this window's own, after it is shown, under the skin named (for screenshots).
    std::function<void(QWidget& window, const std::string& skin)> check;
};

// A web service whose HTTPS listener could not use the certificate there is: the longest SSL
// panel text.
class WebServiceWithoutHttps final : public WebService {
public:
    int HttpPort() const noexcept override { return 8888; }
    ListenerStatus Https() const override {
        return {ListenerStatus::State::CertificateFails, 443, "no PEM data"};
    }
    void Stop() noexcept override {}
};

std::unique_ptr<QWidget> OpenServerWindow(const ProgramPaths& paths) {
    std::ofstream(paths.AppPath + "cert.pem") << "not a certificate\n";
    FormCustomOptions options;
    options.webService = [](ConnectionCounter&, ServerObjects&) -> std::unique_ptr<WebService> {
        return std::make_unique<WebServiceWithoutHttps>();
    };
    options.openUrl = [](const QUrl&) { return true; };
    options.startProgram = [](const std::string&, const std::string&) { return false; };
    options.interfaces = [] {
        return std::vector<platform::net::InterfaceAddress>{{"eth0", true, false, "10.1.2.3"}};
    };
    return std::make_unique<TFormCustom>(std::move(options));
}

std::unique_ptr<QWidget> OpenSetupWizard(const ProgramPaths& paths) {
    AutoConfigSources sources;
    sources.VideoInputs = [] { return std::vector<std::string>{"Tuner One", "Camera One"}; };
    sources.AudioInputs = [] { return std::vector<std::string>{}; };
    sources.CDDrives = [] { return std::vector<std::string>{"D:"}; };
    return std::make_unique<TformAutoConfig>(Prompts(), sources, paths);
}

// A layout made from the built-in plug-in layout, with a new button coloured red.
std::unique_ptr<QWidget> OpenRemoteEditor(const ProgramPaths& paths) {
    auto window = CreateRemoteEditorWindow(Prompts(), paths);
    window->show();
    Prompts().QueueSaveFile(paths.RemotesPath + "Den.rmc");
    window->actNewPlugin->trigger();
    window->actAddButton->trigger();
    window->FPickColor = [](const QColor&) { return std::string("FF0000"); };
    window->miColor->trigger();
    return window;
}

// The status bar's notices show whole, wrapped where they need it, and the addresses above the
// bar stay whole and clear of the buttons while it grows; a screenshot of each notice.
void CheckServerNotices(QWidget& widget, const std::string& skin);

// Saves a picture of `widget` in the screenshot folder as NAME.png.
void SaveScreenshot(QWidget& widget, const std::string& name) {
    std::filesystem::create_directories(SCREENSHOT_FOLDER);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name + ".png";
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(file), "PNG")) << file;
}

// The colour picker opens at the colour an item shows: a button of the skin's colour (a shaded
// fill under some skins), and the red one.
void CheckPickerOpensAtTheItemsColour(TFormRemoteMain& window) {
    std::vector<QColor> asked;
    window.FPickColor = [&](const QColor& color) {
        asked.push_back(color);
        return std::string("x");
    };
    window.miColor->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back(), QColor(0xFF, 0, 0)) << asked.back().name().toStdString();

    window.actAddButton->trigger();
    QApplication::processEvents();
    QWidget* plain = window.FindItemControl(std::stoi(window.Document().ItemString("ID")));
    ASSERT_NE(plain, nullptr);
    const QImage image = plain->grab().toImage();
    // The button's face inside its border: each line's commonest colour (the caption's strokes
    // are fewer), averaged down the button, as a shaded fill shows its middle colour there.
    int red = 0, green = 0, blue = 0, lines = 0;
    for (int y = 3; y < image.height() - 3; ++y, ++lines) {
        const QColor line = windowchecks::DominantColor(image, QRect(3, y, image.width() - 6, 1));
        red += line.red();
        green += line.green();
        blue += line.blue();
    }
    ASSERT_GT(lines, 0);
    const QColor face(red / lines, green / lines, blue / lines);
    window.miColor->trigger();
    ASSERT_EQ(asked.size(), 2u);
    const QColor opened = asked.back();
    const int distance = std::abs(opened.red() - face.red()) + std::abs(opened.green() - face.green()) +
                         std::abs(opened.blue() - face.blue());
    EXPECT_LE(distance, 30) << "the picker opens at " << opened.name().toStdString() << ", the button shows "
                            << face.name().toStdString();
    window.FPickColor = [](const QColor&) { return std::string("x"); };
}

// The new button is drawn red, and a text typed for it shows in the item list at once.
void CheckRedButtonAndItsText(QWidget& widget, const std::string&) {
    auto& window = dynamic_cast<TFormRemoteMain&>(widget);
    QWidget* button = window.FindItemControl(std::stoi(window.Document().ItemString("ID")));
    ASSERT_NE(button, nullptr);
    const QImage image = button->grab().toImage();
    const QColor drawn = windowchecks::DominantColor(image, image.rect());
    EXPECT_GE(drawn.red(), 230) << drawn.name().toStdString();
    EXPECT_LE(std::max(drawn.green(), drawn.blue()), 40) << drawn.name().toStdString();

    window.dbText->selectAll();
    QTest::keyClicks(window.dbText, QStringLiteral("Lights"));
    const int textColumn = static_cast<int>(*window.Document().cdsCodeData.FieldIndex("Text"));
    const QModelIndex cell = window.DBGrid1->model()->index(window.DBGrid1->currentIndex().row(), textColumn);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("Lights"));
    EXPECT_FALSE(window.DBGrid1->visualRect(cell).isEmpty()) << "the item's text is shown in the list";
    CheckPickerOpensAtTheItemsColour(window);
}

// The library manager on its video catalogue: the video panel is black under every skin and
// its box shows no scroll bar.
void CheckVideoPanel(QWidget& widget, const std::string&) {
    auto& window = dynamic_cast<TfrmShelvorMain&>(widget);
    window.SelectKind(VideoKind);
    QApplication::processEvents();
    ASSERT_TRUE(window.Panel2->isVisible());
    const QImage image = window.Panel2->grab().toImage();
    EXPECT_EQ(windowchecks::DominantColor(image, image.rect()), QColor(Qt::black));
    EXPECT_FALSE(window.ScrollBox1->verticalScrollBar()->isVisible());
    EXPECT_FALSE(window.ScrollBox1->horizontalScrollBar()->isVisible());
}

std::unique_ptr<QWidget> OpenColorPicker(const ProgramPaths&) {
    auto dialog = std::make_unique<TfrmColorPickerV2>();
    // As PickColor opens it.
    dialog->SetCurrentColor(QColor(0xFF, 0, 0));
    return dialog;
}

// Every picker shows a colour chosen elsewhere: its marker inside its shape on that colour, its
// bar drawn for it; one screenshot per page.
void CheckEveryPickerFollows(TfrmColorPickerV2& dialog, const std::string& skin) {
    const QColor colour(0x3A, 0x7F, 0xC4);
    dialog.SetCurrentColor(colour);
    const auto problems = pickercheck::PickerProblems(dialog, colour);
    EXPECT_TRUE(problems.empty()) << "pickers not following " << colour.name().toStdString() << ":" << [&] {
        std::string text;
        for (const auto& line : problems)
            text += "\n  " + line;
        return text;
    }();
    const int opened = dialog.PageControl1->currentIndex();
    for (int page = 0; page < dialog.PageControl1->count(); ++page) {
        dialog.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        QString caption = dialog.PageControl1->tabText(page);
        caption.remove(QLatin1Char(' '));
        SaveScreenshot(dialog, "ColorPicker_" + caption.toStdString() + "_" + skin);
    }
    dialog.PageControl1->setCurrentIndex(opened);
}

// Both previews show the colour whose text stands under them.
void CheckPreviews(QWidget& widget, const std::string& skin) {
    auto& dialog = dynamic_cast<TfrmColorPickerV2&>(widget);
    QWidget* picker = dialog.HSLColorPicker1;
    const QPoint middle = picker->rect().center();
    QMouseEvent move(QEvent::MouseMove, middle, picker->mapToGlobal(middle), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &move);
    EXPECT_EQ(dialog.eSelected->text(), "FF0000");
    ASSERT_FALSE(dialog.eMouseOver->text().isEmpty());
    for (auto [preview, text] : {std::pair{dialog.sc, dialog.eSelected}, std::pair{dialog.uc, dialog.eMouseOver}}) {
        const QImage image = preview->grab().toImage();
        const QColor shown = windowchecks::DominantColor(image, image.rect());
        EXPECT_EQ(shown.name(QColor::HexRgb).toUpper().mid(1), text->text())
            << preview->objectName().toStdString();
    }
    CheckEveryPickerFollows(dialog, skin);
}

// Leaves the dialog on its page of access check boxes, for the screenshot.
void ShowTheCheckBoxPage(QWidget& window, const std::string&) {
    for (QStackedWidget* stack : window.findChildren<QStackedWidget*>())
        for (int page = 0; page < stack->count(); ++page)
            if (stack->widget(page)->findChild<QCheckBox*>() != nullptr)
                stack->setCurrentIndex(page);
    QApplication::processEvents();
}

void CheckServerNotices(QWidget& widget, const std::string& skin) {
    auto& window = dynamic_cast<TFormCustom&>(widget);
    auto* bar = dynamic_cast<platform::desktop::WrappingStatusBar*>(window.statusBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window.StatusPanels[1]->text(), "SSL: bad certificate");
    // No public address: the remote address is plain text, not a link.
    EXPECT_EQ(window.lblpRemoteURL->text(), "unknown");
    EXPECT_FALSE(window.lblpRemoteURL->font().underline());
    const char* const notices[] = {"Ostrel shows its window on VNC port 5986",
                                   "Kestrom cannot start: no VNC port is free for it"};
    // The second time in a larger font, as a desktop with larger text shows them, where they
    // take two lines.
    QFont larger = bar->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    int shot = 0;
    for (int turn = 0; turn < 2 * int(std::size(notices)); ++turn) {
        const char* notice = notices[turn % std::size(notices)];
        SCOPED_TRACE(notice);
        if (turn == int(std::size(notices))) {
            // The bar's widgets come back with its new font, as they would have started.
            bar->clearMessage();
            QApplication::processEvents();
            bar->setFont(larger);
            QApplication::processEvents();
        }
        bar->showMessage(QString::fromLatin1(notice), 60000);
        QApplication::processEvents();
        const QRect room = bar->MessageRect();
        const QRect needed = bar->fontMetrics().boundingRect(QRect(room.left(), 0, room.width(), 10000),
                                                             Qt::TextWordWrap, bar->currentMessage());
        EXPECT_LE(needed.width(), room.width());
        EXPECT_LE(needed.height(), room.height()) << "the notice is cut";
        EXPECT_GE(room.top(), 0);
        const QRect addresses = window.Panel1->geometry();
        EXPECT_TRUE(window.pClient->rect().contains(addresses)) << "the addresses are cut by the status bar";
        EXPECT_GE(addresses.top(), window.pButtons->geometry().bottom()) << "the addresses run into the buttons";
        const auto clipped = windowchecks::ClippedCaptions(window);
        EXPECT_TRUE(clipped.empty()) << clipped.front();
        SaveScreenshot(window, "Server_Notice" + std::to_string(++shot) + "_" + skin);
    }
    EXPECT_GT(bar->height(), bar->fontMetrics().height() * 3 / 2) << "the larger notice takes two lines";
    bar->clearMessage();
    bar->setFont(QFont());
    QApplication::processEvents();
}

// Radio buttons, a check box and sliders as the programs' style draws them under each skin (no
// window of the programs holds a radio button yet; the library manager's seek bar is a slider).
std::unique_ptr<QWidget> OpenSampleControls(const ProgramPaths&) {
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("Controls"));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* first = new QRadioButton(QStringLiteral("First choice"));
    first->setChecked(true);
    layout->addWidget(first);
    layout->addWidget(new QRadioButton(QStringLiteral("Second choice")));
    layout->addWidget(new QCheckBox(QStringLiteral("A check box")));
    for (const int value : {0, 40}) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(value);
        slider->setToolTip(QStringLiteral("Seek"));
        layout->addWidget(slider);
    }
    dialog->resize(240, 160);
    return dialog;
}

const WindowCase kWindows[] = {
    {"Server", OpenServerWindow, true, true, 3000, true, CheckServerNotices},
    {"SetupWizard", OpenSetupWizard, true, true, 0, false, nullptr},
    {"MediaLibrary",
     [](const ProgramPaths& paths) -> std::unique_ptr<QWidget> { return CreateShelvorWindow(Prompts(), paths); },
     false, true, 0, true, CheckVideoPanel},
    {"FileTypes",
     [](const ProgramPaths& paths) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmFileTypes>(Prompts(), paths);
     },
     true, false, 0, false, nullptr},
    {"UserManager",
     [](const ProgramPaths& paths) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmOstrelMain>(Prompts(), paths);
     },
     true, true, 4500, true, nullptr},
    {"AddUser",
     [](const ProgramPaths&) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmAddUser>(Prompts(), nullptr);
     },
     true, false, 0, true, ShowTheCheckBoxPage},
    {"RemoteEditor", OpenRemoteEditor, false, true, 0, true, CheckRedButtonAndItsText},
    {"ColorPicker", OpenColorPicker, true, false, 0, true, CheckPreviews},
    {"Controls", OpenSampleControls, false, false, 0, true, nullptr},
};

std::string SkinName(const char* skin) {
    const std::string file = skin;
    return file.empty() ? "BuiltIn" : file.substr(0, file.find('.'));
}

using Param = std::tuple<int, int>; // index into kWindows, index into kSkins

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
    return std::string(kWindows[std::get<0>(info.param)].name) + "_" +
           SkinName(kSkins[std::get<1>(info.param)]);
}

// Runs `check` on every view of the window: as opened, and each page of each page stack
// (notebooks, tab pages) in turn.
void ForEachView(QWidget& window, const std::function<void(const std::string& view)>& check) {
    check("as opened");
    for (QStackedWidget* stack : window.findChildren<QStackedWidget*>()) {
        if (!stack->isVisibleTo(&window))
            continue;
        const int opened = stack->currentIndex();
        for (int page = 0; page < stack->count(); ++page) {
            stack->setCurrentIndex(page);
            QApplication::processEvents();
            check((stack->objectName().isEmpty() ? std::string("page ")
                                                 : stack->objectName().toStdString() + " page ") +
                  std::to_string(page));
        }
        stack->setCurrentIndex(opened);
    }
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}

class WindowUnderSkin : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
        InitAppPathsFor(folder.path());
        paths = MakeAppPaths(folder.path());
        std::filesystem::copy_file(std::filesystem::path(HALVIK_TEMPLATES_DIR) / "main.ini", paths.MainIniFile);
        platform::data::IniFile ini(paths.MainIniFile);
        ini.WriteString("IPLOOKUP", "HOST", ""); // no page to ask for the public address
        const std::string skin = kSkins[std::get<1>(GetParam())];
        if (!skin.empty()) {
            std::filesystem::create_directories(paths.SkinsPath);
            std::filesystem::copy_file(std::filesystem::path(HALVIK_INSTALL_DIR) / "skins" / skin,
                                       paths.SkinsPath + skin);
            ini.WriteString("MAIN", "SKINFILE", paths.SkinsPath + skin);
            // The dialogs open in the skin their program's main window applied.
            skinData.SetSkinFile(paths.SkinsPath + skin);
        }
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        QApplication::processEvents();
        qApp->setStyleSheet({});
        ClearAppPaths();
    }

    const WindowCase& Case() const { return kWindows[std::get<0>(GetParam())]; }

    testsupport::TempFolder folder;
    ProgramPaths paths;
    TSkinData skinData;
    std::unique_ptr<QWidget> window;
};

TEST_P(WindowUnderSkin, ShowsEveryControlWhole) {
    const WindowCase& param = Case();
    window = param.open(paths);
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));

    EXPECT_EQ(windowchecks::ServerTitle(*window), window->windowTitle());
    if (param.fixedSize) {
        EXPECT_FALSE(windowchecks::AllowsMaximise(*window));
        const auto limits = windowchecks::SizeLimits(*window);
        ASSERT_TRUE(limits.has_value());
        EXPECT_EQ(limits->first, limits->second);
    }
    if (param.centredOnScreen) {
        const QPoint offset = window->frameGeometry().center() -
                              window->screen()->availableGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    }
    if (param.hintPause > 0) {
        // Any control without a pause of its own takes the program's.
        bool hinted = false;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (control->toolTip().isEmpty() || control->toolTipDuration() > 0 || !control->isVisible())
                continue;
            QHelpEvent hint(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(control, &hint);
            EXPECT_EQ(control->toolTipDuration(), param.hintPause) << control->toolTip().toStdString();
            QToolTip::hideText();
            hinted = true;
            break;
        }
        EXPECT_TRUE(hinted) << "no control with a hint";
    }

    ForEachView(*window, [&](const std::string& view) {
        SCOPED_TRACE(view);
        const auto clipped = windowchecks::ClippedCaptions(*window);
        EXPECT_TRUE(clipped.empty()) << "captions cut:" << Lines(clipped);
        const auto arrowless = windowchecks::SpinBoxesWithoutArrows(*window);
        EXPECT_TRUE(arrowless.empty()) << "spin boxes without arrows:" << Lines(arrowless);
        const auto alike = windowchecks::ButtonsAlikeWhenDisabled(*window);
        EXPECT_TRUE(alike.empty()) << "buttons alike when disabled:" << Lines(alike);
        const auto faint = windowchecks::LowContrastLabels(*window, 4.5);
        EXPECT_TRUE(faint.empty()) << "labels hard to read:" << Lines(faint);
        // The usual minimum for the parts of controls a user has to make out.
        const auto hidden = windowchecks::LowContrastControls(*window, 3.0);
        EXPECT_TRUE(hidden.empty()) << "controls hard to make out:" << Lines(hidden);
    });
    const std::string skin = SkinName(kSkins[std::get<1>(GetParam())]);
    if (param.check)
        param.check(*window, skin);

    if (param.screenshot)
        SaveScreenshot(*window, std::string(param.name) + "_" + skin);
}

INSTANTIATE_TEST_SUITE_P(AllWindows, WindowUnderSkin,
                         ::testing::Combine(::testing::Range(0, int(std::size(kWindows))),
                                            ::testing::Range(0, int(std::size(kSkins)))),
                         ParamName);

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    std::unique_ptr<testsupport::XvfbServer> xvfb;
    try {
        xvfb = std::make_unique<testsupport::XvfbServer>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    ::setenv("DISPLAY", xvfb->Display().c_str(), 1);
    const testsupport::TempFolder runtime; // the windows' runtime folder, private to this run
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    platform::desktop::GuardedApplication application(argc, argv, Prompts());
    platform::desktop::SetApplicationTitle(QStringLiteral("Halvik"));
    const int result = RUN_ALL_TESTS();
    return result;
}
