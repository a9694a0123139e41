// Saves survive a kill at any moment. A child process saves a large catalogue, INI keys and the
// user table in a loop and is killed (SIGKILL) at a random point; afterwards every file holds
// its old or its new content, whole, no lock is left held, and what the interrupted saves left
// behind goes with the next save.
#include "data/Dataset.h"
#include "data/IniFile.h"
#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "files/FileDescriptor.h"
#include "files/FileUpdateLock.h"
#include "files/SaveTemporaries.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::data::Dataset;

namespace {

// Each trial forks a child that writes the 22 MB catalogue, and reads it back whole: a tenth of a
// second on an idle machine, over a second on a busy two-core one. 1,000 trials passed, but took
// minutes; the trials stop at this count, or once the time below is spent and the smaller count
// has run, so a slow machine still tries many kill points without nearing the test time-out.
constexpr int kTrials = 250;
constexpr int kTrialsOnASlowMachine = 40;
constexpr std::chrono::seconds kTrialTime{90};
constexpr int kCatalogueRows = 100'000;
constexpr int kIniWritesPerRound = 10;
constexpr std::size_t kMarkerDigits = 10;

std::string Marker(long long generation) {
    char text[kMarkerDigits + 1];
    std::snprintf(text, sizeof text, "%010lld", generation);
    return text;
}

// A datapacket whose first row carries the generation marker; the other rows make the bulk.
std::string TableBytes(int rows, const char* fields) {
    std::string bytes = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                        "<FIELD attrname=\"Marker\" fieldtype=\"string\" WIDTH=\"20\"/>";
    bytes += fields;
    bytes += "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Marker=\"" + Marker(0) + "\"/>";
    char row[512];
    for (int i = 1; i < rows; ++i) {
        std::snprintf(row, sizeof row,
                      "<ROW FullPath=\"/home/listener/Music/Artist %d/Album %d/%05d Song &amp; B\xC3\xB6rk.mp3\" "
                      "Artist=\"Artist %d\" Song=\"Song number %d\" Length=\"0%d:%02d\"/>",
                      i % 997, i % 89, i, i % 997, i, i % 10, i % 60);
        bytes += row;
    }
    return bytes + "</ROWDATA></DATAPACKET>";
}

constexpr const char* kCatalogueFields = "<FIELD attrname=\"FullPath\" fieldtype=\"string\" WIDTH=\"255\"/>"
                                         "<FIELD attrname=\"Artist\" fieldtype=\"string\" WIDTH=\"100\"/>"
                                         "<FIELD attrname=\"Song\" fieldtype=\"string\" WIDTH=\"100\"/>"
                                         "<FIELD attrname=\"Length\" fieldtype=\"string\" WIDTH=\"10\"/>";
// The account table is small; its bulk is the same rows as the catalogue's.
constexpr const char* kUserFields = kCatalogueFields;

void SetMarker(Dataset& table, long long generation) {
    table.First();
    table.Edit();
    table.FieldByName("Marker").SetString(Marker(generation));
    table.Post();
}

void BumpMarker(Dataset& table) {
    table.First();
    SetMarker(table, std::stoll(table.FieldByName("Marker").AsString()) + 1);
}

struct Files {
    fs::path catalogue, ini, users;
};

// The saves of one round after the catalogue's: INI keys one by one, then the user table.
void SaveKeysAndUsers(const Files& files) {
    platform::data::IniFile ini(files.ini);
    for (int i = 0; i < kIniWritesPerRound; ++i)
        ini.WriteString("Trial", "Generation", Marker(std::stoll(ini.ReadString("Trial", "Generation", "")) + 1));
    platform::data::SaveOptions accounts;
    accounts.mode = fs::perms(0600);
    platform::data::UpdateFile(files.users, BumpMarker, accounts);
}

// Writes the bytes of a save as Dataset::SaveToFile does, under the file's update lock.
void WriteUnderLock(const fs::path& path, const std::string& bytes) {
    const platform::files::FileUpdateLock lock(path);
    platform::files::WriteFileAtomic(path, bytes);
}

// A file as its saves leave it: the bytes of generation 0, of which only the marker may change.
struct Watched {
    fs::path path;
    std::string reference;
    std::size_t markerAt = 0;
    long long generation = 0;

    Watched(fs::path file, std::string_view markerKey) : path(std::move(file)) {
        reference = platform::files::ReadFileBytes(path);
        markerAt = reference.find(markerKey) + markerKey.size();
    }

    // Whole, old or new, never older than before; no lock held; at most one leftover.
    ::testing::AssertionResult Check() {
        std::string bytes;
        try {
            bytes = platform::files::ReadFileBytes(path);
        } catch (const std::exception& error) {
            return ::testing::AssertionFailure() << path << " is missing: " << error.what();
        }
        if (bytes.size() != reference.size() || bytes.compare(0, markerAt, reference, 0, markerAt) != 0 ||
            bytes.compare(markerAt + kMarkerDigits, std::string::npos, reference, markerAt + kMarkerDigits) != 0)
            return ::testing::AssertionFailure() << path << " is torn: " << bytes.size() << " bytes";
        const long long now = std::stoll(bytes.substr(markerAt, kMarkerDigits));
        if (now < generation)
            return ::testing::AssertionFailure() << path << " went back from " << generation << " to " << now;
        generation = now;
        const platform::files::FileDescriptor lock(
            ::open(platform::files::FileUpdateLock::SidecarFor(path).c_str(), O_RDWR | O_CLOEXEC));
        if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
            return ::testing::AssertionFailure() << path << ": its lock is still held";
        if (Leftovers() > 1)
            return ::testing::AssertionFailure() << path << ": leftovers pile up: " << Leftovers();
        return ::testing::AssertionSuccess();
    }

    int Leftovers() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            count += platform::files::IsTemporaryNameOf(entry.path().filename().string(), path.filename().string());
        return count;
    }
};

// Forks a child that runs `work` and ends; returns once the child has started.
template <typename Work> pid_t StartChild(Work&& work) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        (void)!::write(ready[1], "r", 1);
        work();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    if (child > 0 && ::read(ready[0], &byte, 1) != 1)
        ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    return child;
}

template <typename Work> std::chrono::microseconds TimeOfAChildsRound(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = StartChild(work);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// A RAM folder when there is one: a kill tests the process, not the disk, and the trials then
// cost no disk flushes.
fs::path TrialBase() {
    std::error_code error;
    return fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                  : fs::temp_directory_path();
}

} // namespace

TEST(KilledSave, EveryFileIsOldOrNewAndNothingIsLeftBehind) {
    testsupport::TempFolder folder(TrialBase());
    const Files files{folder / "Audio.xml", folder / "main.ini", folder / "Users.xml"};
    {
        Dataset table;
        table.LoadFromBytes(TableBytes(kCatalogueRows, kCatalogueFields));
        table.SaveToFile(files.catalogue);
        table.LoadFromBytes(TableBytes(3, kUserFields));
        platform::data::SaveOptions accounts;
        accounts.mode = fs::perms(0600);
        table.SaveToFile(files.users, accounts);
    }
    platform::files::WriteFileAtomic(files.ini, "[Trial]\r\nGeneration=" + Marker(0) + "\r\nName=Bj\xC3\xB6rk\r\n");
    std::vector<Watched> watched{{files.catalogue, "Marker=\""}, {files.ini, "Generation="},
                                 {files.users, "Marker=\""}};

    // One whole round here checks that the saves give what the checks expect.
    platform::data::UpdateFile(files.catalogue, BumpMarker);
    SaveKeysAndUsers(files);
    for (auto& file : watched) {
        ASSERT_TRUE(file.Check());
        EXPECT_EQ(file.generation, &file == &watched[1] ? kIniWritesPerRound : 1);
    }
    // Each child starts with the catalogue's write, its bytes made ahead in this process (making
    // them touches no file), so the kills fall on the saves; a child that lives long enough goes
    // on with whole load-change-save rounds. The kills are spread over the time a child takes
    // for its first round, measured in a child: a fresh process is slower than this warm one.
    const auto nextCatalogue = [&] {
        std::string bytes = watched[0].reference;
        bytes.replace(watched[0].markerAt, kMarkerDigits, Marker(watched[0].generation + 1));
        return bytes;
    };
    const auto firstRound = [&](const std::string& catalogue) {
        WriteUnderLock(files.catalogue, catalogue);
        SaveKeysAndUsers(files);
    };
    const auto round = TimeOfAChildsRound([&, next = nextCatalogue()] { firstRound(next); });
    for (auto& file : watched)
        ASSERT_TRUE(file.Check());

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, static_cast<long>(round.count()));
    int leftoverTrials = 0;
    int trials = 0;
    const auto trialsEnd = std::chrono::steady_clock::now() + kTrialTime;
    for (int trial = 0; trial < kTrials; ++trial, ++trials) {
        if (trial >= kTrialsOnASlowMachine && std::chrono::steady_clock::now() > trialsEnd)
            break;
        const std::string next = nextCatalogue();
        const pid_t child = StartChild([&] {
            firstRound(next);
            for (;;) {
                platform::data::UpdateFile(files.catalogue, BumpMarker);
                SaveKeysAndUsers(files);
            }
        });
        ASSERT_GT(child, 0);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        bool leftover = false;
        for (auto& file : watched) {
            ASSERT_TRUE(file.Check()) << "trial " << trial << ", seed " << seed;
            leftover = leftover || file.Leftovers() > 0;
        }
        leftoverTrials += leftover;
        if (trial % 250 == 0) { // now and then, the whole parse as well
            Dataset reread;
            reread.LoadFromFile(files.catalogue);
            ASSERT_EQ(reread.RecordCount(), kCatalogueRows);
        }
    }
    // The next save of each file takes every leftover with it.
    platform::data::UpdateFile(files.catalogue, BumpMarker);
    SaveKeysAndUsers(files);
    for (auto& file : watched) {
        EXPECT_TRUE(file.Check());
        EXPECT_EQ(file.Leftovers(), 0) << file.path;
    }
    struct stat info {};
    ASSERT_EQ(::stat(files.users.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::printf("%d trials, a child's round takes %lld us; %d kills left a temporary file; the catalogue "
                "reached generation %lld, main.ini %lld, Users.xml %lld\n",
                trials, static_cast<long long>(round.count()), leftoverTrials, watched[0].generation,
                watched[1].generation, watched[2].generation);
}
