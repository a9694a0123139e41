/*
 * Tests TUserPlaylists, which reads a playlist list file with one path per line into FItems. Each
 * item's Name is the file-name part of the path and Object.FFileName is the whole line.
 * GetSelectedPath returns the path at FSelectedIndex, or an empty string when the index is out of
 * range.
 */
#include "UserPlaylists.h"

#include "CoreTestSupport.h"

namespace {

class UserPlaylistsTest : public coretest::ProgramFolderTest {};

// Lines split at CRLF, LF or a lone CR. A blank line gives an empty entry and a last line without
// an ending is still read. Backslash paths are named after their last backslash, and the byte 0xC4
// comes out as the UTF-8 pair C3 84.
TEST_F(UserPlaylistsTest, ReadsOneEntryPerLine) {
    const struct {
        const char* bytes;
        std::vector<std::pair<std::string, std::string>> entries; // name, path
    } cases[] = {
        {"C:\\Music\\rock.m3u\r\nD:\\Lists\\rock.m3u\r\n",
         {{"rock.m3u", "C:\\Music\\rock.m3u"}, {"rock.m3u", "D:\\Lists\\rock.m3u"}}},
        {"/home/a/x.pls\r\n\r\n/home/a/y.m3u", {{"x.pls", "/home/a/x.pls"}, {"", ""}, {"y.m3u", "/home/a/y.m3u"}}},
        {"a.pls\nb.pls\rc.pls", {{"a.pls", "a.pls"}, {"b.pls", "b.pls"}, {"c.pls", "c.pls"}}},
        {"\xC4rger.m3u\r\n", {{"\xC3\x84rger.m3u", "\xC3\x84rger.m3u"}}}, // single-byte text
        {"", {}},
    };
    for (const auto& c : cases) {
        Write("Users/bob/AudioPlaylist.lst", c.bytes);
        const TUserPlaylists list((Folder() / "Users/bob/AudioPlayList.lst").string());
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& item : list.FItems)
            entries.emplace_back(item.Name, item.Object.FFileName);
        EXPECT_EQ(entries, c.entries) << c.bytes;
        // Loading never marks a stream as started.
        EXPECT_FALSE(list.FStreamStarted);
    }
}

// A missing file is no error: no items, and no selected path.
TEST_F(UserPlaylistsTest, MissingFileGivesNoEntries) {
    const TUserPlaylists list((Folder() / "Users/new/VideoPlayList.lst").string());
    EXPECT_TRUE(list.FItems.empty());
    EXPECT_EQ(list.GetSelectedPath(), "");
}

// A folder in place of the file cannot be read, and construction throws.
TEST_F(UserPlaylistsTest, UnreadableFileRaises) {
    std::filesystem::create_directories(Folder() / "Users/bob/VideoPlayList.lst");
    EXPECT_ANY_THROW(TUserPlaylists((Folder() / "Users/bob/VideoPlayList.lst").string()));
}

// -1 and 2 (one past the two entries) both give an empty string.
TEST_F(UserPlaylistsTest, SelectedPath) {
    Write("Users/bob/AudioPlayList.lst", "/a/one.m3u\r\n/b/two.pls\r\n");
    TUserPlaylists list((Folder() / "Users/bob/AudioPlayList.lst").string());
    const struct {
        int index;
        const char* path;
    } cases[] = {{-1, ""}, {0, "/a/one.m3u"}, {1, "/b/two.pls"}, {2, ""}};
    for (const auto& c : cases) {
        list.FSelectedIndex = c.index;
        EXPECT_EQ(list.GetSelectedPath(), c.path) << c.index;
    }
}

} // namespace
