#include "AboutBox.h"
#include "VersionInfo.h"

#include "desktop/UrlLabel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {
int ThisYear() {
    using namespace std::chrono;
    return static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year());
}
} // namespace

TEST(AboutBox, VersionTextEndsWithBetaAndABlank) {
    EXPECT_EQ(AboutVersionText(TVersionInfo()), "Version 1.1.0.9 Beta ");
    EXPECT_EQ(AboutVersionText(TVersionInfo({}, "040904E4", "")), "Version  Beta ");
}

TEST(AboutBox, TheCopyrightsSecondYearFollowsTheClock) {
    EXPECT_EQ(GetCopyrightText(2031), "Copyright \u00A9 2003-2031 Halvik Project");
    EXPECT_EQ(GetCopyrightText(2044), "Copyright \u00A9 2003-2044 Halvik Project");
    EXPECT_EQ(GetCopyrightText(), GetCopyrightText(ThisYear()));
}

TEST(AboutBox, ShowsTitleVersionAndCopyright) {
    TAboutBox box;
    FillAboutBox(box, TVersionInfo());
    EXPECT_EQ(box.windowTitle(), "   About Halvik");
    EXPECT_EQ(box.ProductName->text(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(box.Version->text(), "Version 1.1.0.9 Beta ");
    EXPECT_EQ(box.Copyright->text().toStdString(), GetCopyrightText());
    EXPECT_TRUE(box.WebLink->Url().startsWith("https://"));
    EXPECT_EQ(box.WebLink->text(), box.WebLink->Url());
    EXPECT_TRUE(box.EmailLink->Url().startsWith("mailto:"));
    EXPECT_EQ(QStringLiteral("mailto:") + box.EmailLink->text(), box.EmailLink->Url());
}

TEST(AboutBox, ShowAboutBoxIsModalAndClosesWithOK) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->Version->text(), "Version 1.1.0.9 Beta ");
        box->OKButton->click();
    });
    ShowAboutBox();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
