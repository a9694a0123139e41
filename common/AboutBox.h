#pragma once
// The About box every program shows from its "About" command: the program's title, its product
// version, the copyright line and links to the maker's web page and support mail.

#include <QDialog>

#include <string>

class QLabel;
namespace platform::desktop {
class UrlLabel;
}
class QPushButton;
class TVersionInfo;

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    platform::desktop::UrlLabel* WebLink;
    platform::desktop::UrlLabel* EmailLink;
    QPushButton* OKButton;
};

// "Version " + the product version + " Beta " (the final blank belongs to the text).
std::string AboutVersionText(const TVersionInfo& versionInfo);

// The copyright line; its second year is the current year of the system clock.
std::string GetCopyrightText();
// The same line for a given current year.
std::string GetCopyrightText(int currentYear);

// Fills the box for the running program: its application title, version and copyright.
void FillAboutBox(TAboutBox& box, const TVersionInfo& versionInfo);

// Shows the About box modally over `parent` and releases it when it closes.
void ShowAboutBox(QWidget* parent = nullptr);
