/*
 * Checks that help topics map to page files in a help folder and that the page is handed as a
 * local-file URL to an injected opener. Recorder stands in for that opener and keeps every URL it
 * is given.
 */
#include "desktop/HelpPages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using platform::desktop::HelpPages;
using testsupport::TempFolder;

namespace {
struct Recorder {
    std::vector<QUrl> opened;
    platform::desktop::UrlOpener Opener() {
        // Returns true so that HelpPages sees each opening as successful.
        return [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
    }
};
} // namespace

TEST(HelpPages, OpensTheTopicPageFoundWithoutRegardToCase) {
    TempFolder folder;
    const auto page = folder.Write("help/OrganizeYourFiles.htm", "<html></html>");
    folder.Write("help/index.htm", "<html></html>");
    Recorder recorder;
    HelpPages help(folder / "help", recorder.Opener());
    // A lower-case topic still finds OrganizeYourFiles.htm.
    EXPECT_TRUE(help.ShowTopic("organizeyourfiles"));
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened[0].toLocalFile().toStdString(), page.string());
}

TEST(HelpPages, AnUnknownTopicOpensTheContents) {
    TempFolder folder;
    const auto contents = folder.Write("help/index.htm", "<html></html>");
    folder.Write("secret.htm", "<html></html>");
    Recorder recorder;
    HelpPages help(folder / "help", recorder.Opener());
    // Unknown, empty and path-escaping topics all fall back to index.htm, so the page outside the
    // help folder is never opened.
    for (const char* topic : {"nosuchtopic", "../secret", "", ".."})
        EXPECT_TRUE(help.ShowTopic(topic)) << topic;
    ASSERT_EQ(recorder.opened.size(), 4u);
    for (const QUrl& url : recorder.opened)
        EXPECT_EQ(url.toLocalFile().toStdString(), contents.string());
}

TEST(HelpPages, WithoutPagesNothingOpens) {
    TempFolder folder;
    Recorder recorder;
    HelpPages help(folder / "help", recorder.Opener());
    // With no help folder, both calls return false and the opener is never called.
    EXPECT_FALSE(help.ShowTopic("serversettings"));
    EXPECT_FALSE(help.ShowContents());
    EXPECT_TRUE(recorder.opened.empty());
}
