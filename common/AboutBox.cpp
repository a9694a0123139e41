#include "AboutBox.h"

#include "VersionInfo.h"
#include "VersionInfoTable.h"

#include "desktop/UrlLabel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

platform::desktop::UrlLabel* LinkLabel(QWidget* parent, const QString& target, const QString& text) {
    auto* label = new platform::desktop::UrlLabel(parent, platform::desktop::OpenWithDesktop);
    label->SetUrl(target, text);
    return label;
}

QHBoxLayout* CaptionedRow(QWidget* parent, const QString& caption, QLabel* value) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, parent);
    label->setMinimumWidth(50);
    row->addWidget(label);
    row->addWidget(value, 1);
    return row;
}

int CurrentYear() {
    using namespace std::chrono;
    const auto today = year_month_day{floor<days>(system_clock::now())};
    return static_cast<int>(today.year());
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("   About Halvik"));
    setFixedSize(352, 219);

    auto* banner = new QLabel(QStringLiteral("Halvik"), this);
    banner->setObjectName(QStringLiteral("aboutBanner"));
    banner->setFixedHeight(90);
    banner->setAlignment(Qt::AlignCenter);
    // The maker's logo keeps its own look under every skin.
    banner->setStyleSheet(QStringLiteral(
        "QLabel#aboutBanner { color: white; font-size: 28pt; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d3557, stop:1 #457b9d); }"));

    ProductName = new QLabel(this);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    ProductName->setFont(bold);
    Version = new QLabel(this);
    Copyright = new QLabel(this);
    WebLink = LinkLabel(this, Q(version_table::WebAddress), Q(version_table::WebAddress));
    EmailLink = LinkLabel(this, QStringLiteral("mailto:") + Q(version_table::SupportAddress),
                          Q(version_table::SupportAddress));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(10, 4, 10, 8);
    text->setSpacing(2);
    text->addWidget(ProductName);
    text->addWidget(Version);
    text->addWidget(Copyright);
    text->addLayout(CaptionedRow(this, QStringLiteral("Web:"), WebLink));
    text->addLayout(CaptionedRow(this, QStringLiteral("Email:"), EmailLink));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    text->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addLayout(text);
}

std::string AboutVersionText(const TVersionInfo& versionInfo) {
    return "Version " + versionInfo.GetInfo(TVersionInfo::ProductVersion) + " Beta ";
}

std::string GetCopyrightText() { return GetCopyrightText(CurrentYear()); }

std::string GetCopyrightText(int currentYear) {
    return "Copyright \u00A9 " + std::to_string(version_table::CopyrightFirstYear) + "-" +
           std::to_string(currentYear) + " " + std::string(version_table::CompanyName);
}

void FillAboutBox(TAboutBox& box, const TVersionInfo& versionInfo) {
    box.ProductName->setText(QGuiApplication::applicationDisplayName());
    box.Version->setText(QString::fromStdString(AboutVersionText(versionInfo)));
    box.Copyright->setText(QString::fromStdString(GetCopyrightText()));
}

void ShowAboutBox(QWidget* parent) {
    const TVersionInfo versionInfo;
    TAboutBox box(parent);
    FillAboutBox(box, versionInfo);
    box.exec();
}
