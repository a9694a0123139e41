/*
 * Tests TResourceExport and ExportResource, which write a named resource of a category to a file.
 * Execute returns Written, TargetExists or ResourceNotFound and calls OnSuccess, OnWriteFileError
 * or OnResourceNotFound to match. ExportedSize holds the resource's byte count even when nothing
 * is written, and -1 when the resource is unknown. ExportResource throws std::system_error when
 * the target cannot be written and returns true when the file is written.
 */
#include "ResourceExport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ResourceExport, WritesTheResourceBytesWhenTheTargetIsMissing) {
    testsupport::TempFolder folder;
    TResourceExport exporter;
    int reported = -1;
    exporter.OnSuccess = [&](TResourceExport&, int bytes) { reported = bytes; };
    exporter.ResourceName = "mainini";
    exporter.ResourceCategory = "File";
    exporter.ExportFileName = (folder / "main.ini").string();
    EXPECT_EQ(exporter.Execute(), TResourceExport::Written);
    // 192 is the byte count of the mainini resource, and OnSuccess gets the same number.
    EXPECT_EQ(exporter.ExportedSize, 192);
    EXPECT_EQ(reported, 192);
    EXPECT_EQ(testsupport::ReadAll(folder / "main.ini").size(), 192u);
}

TEST(ResourceExport, AnExistingTargetIsKeptUnlessOverwriteIsSet) {
    testsupport::TempFolder folder;
    folder.Write("Audio.xml", "mine");
    TResourceExport exporter;
    bool signalled = false;
    exporter.OnWriteFileError = [&](TResourceExport&) { signalled = true; };
    exporter.ResourceName = "Audio";
    exporter.ResourceCategory = "File";
    // The server asks for "audio.xml": the existing "Audio.xml" is the same file.
    exporter.ExportFileName = (folder / "audio.xml").string();
    EXPECT_EQ(exporter.Execute(), TResourceExport::TargetExists);
    EXPECT_TRUE(signalled);
    // The resource's 687 bytes are counted even though the existing file is kept.
    EXPECT_EQ(exporter.ExportedSize, 687);
    EXPECT_EQ(testsupport::ReadAll(folder / "Audio.xml"), "mine");
    // No second, lowercase file is made beside the one that exists.
    EXPECT_FALSE(std::filesystem::exists(folder / "audio.xml"));

    exporter.Overwrite = true;
    // With Overwrite set, the same Execute replaces the existing file's contents.
    EXPECT_EQ(exporter.Execute(), TResourceExport::Written);
    EXPECT_EQ(testsupport::ReadAll(folder / "Audio.xml").size(), 687u);
}

TEST(ResourceExport, UnknownResourceReturnsOneAndWritesNothing) {
    testsupport::TempFolder folder;
    TResourceExport exporter;
    bool signalled = false;
    exporter.OnResourceNotFound = [&](TResourceExport&) { signalled = true; };
    exporter.ResourceName = "nothing";
    exporter.ResourceCategory = "File";
    exporter.ExportFileName = (folder / "x.xml").string();
    EXPECT_EQ(exporter.Execute(), TResourceExport::ResourceNotFound);
    EXPECT_TRUE(signalled);
    // An unknown resource leaves ExportedSize at -1.
    EXPECT_EQ(exporter.ExportedSize, -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.xml"));
}

TEST(ResourceExport, UnwritableTargetRaises) {
    testsupport::TempFolder folder;
    // The missing folder is not created, so the write fails and throws.
    EXPECT_THROW(ExportResource("Serverfile", "File", (folder / "missing/Server.xml").string()),
                 std::system_error);
    EXPECT_TRUE(ExportResource("Serverfile", "File", (folder / "Server.xml").string()));
    // 870 is the byte count of the Serverfile resource.
    EXPECT_EQ(testsupport::ReadAll(folder / "Server.xml").size(), 870u);
}
