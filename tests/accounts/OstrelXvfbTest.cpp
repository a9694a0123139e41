// Ostrel itself on a real X server (run under xvfb-run): copied into a temporary program folder
// with a shipped skin chosen in main.ini, it shows its window in that skin (a screenshot of the
// screen is kept beside the test programs); a second start hands over to the first and ends.
#include "AccountsFixture.h"

#include "data/IniFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A started copy of the program; killed if the test ends while it runs.
class Program {
public:
    Program(const std::filesystem::path& executable, const std::filesystem::path& folder) {
        const std::string runtime = (folder / ".runtime").string();
        const std::string config = (folder / ".config").string();
        const std::string output = (folder / ".output.txt").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (std::FILE* log = std::fopen(output.c_str(), "a")) {
                ::dup2(::fileno(log), 1);
                ::dup2(::fileno(log), 2);
            }
            ::unsetenv("QT_QPA_PLATFORM");
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            ::chdir(folder.c_str());
            ::execl(executable.c_str(), "Ostrel", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Program() {
        if (!WaitExit(0ms)) {
            ::kill(pid_, SIGKILL);
            WaitExit(10s);
        }
    }
    std::optional<int> WaitExit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(20ms);
        }
        return status_;
    }
    void Terminate() const { ::kill(pid_, SIGTERM); }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Pixels of the screen in the skin's window and control colours.
int SkinPixels(const QImage& screen) {
    const QRgb window = qRgb(0x23, 0x27, 0x2e);
    const QRgb control = qRgb(0x2b, 0x2f, 0x36);
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y) & 0xFFFFFF;
            if (pixel == (window & 0xFFFFFF) || pixel == (control & 0xFFFFFF))
                ++count;
        }
    return count;
}

QImage Screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Waits until the screen shows at least `pixels` skin pixels; the last screenshot either way.
QImage WaitForSkin(int pixels, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QImage shot = Screen();
    while (SkinPixels(shot) < pixels && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        QGuiApplication::processEvents();
        shot = Screen();
    }
    return shot;
}

TEST(OstrelOnX, StartsOnceInItsSkinAndASecondStartHandsOver) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    AccountsProgramFolder program;
    const auto executable = program / "Ostrel";
    std::filesystem::copy_file(OSTREL_EXECUTABLE, executable);
    std::filesystem::create_directories(program / ".runtime");
    std::filesystem::permissions(program / ".runtime", std::filesystem::perms::owner_all);
    const auto skin = program / "skins/Slate.skn";
    std::filesystem::create_directories(skin.parent_path());
    std::filesystem::copy_file(std::filesystem::path(HALVIK_INSTALL_DIR) / "skins/Slate.skn", skin);
    platform::data::IniFile(program.Paths().MainIniFile).WriteString("MAIN", "SKINFILE", skin.string());
    program.WriteUsers({{{"UserID", "1001"}, {"Username", "Alice"}, {"Port", "30000"}}});

    const int before = SkinPixels(Screen());
    Program first(executable, program / "");
    // Most of the 678 x 472 window is painted in the skin's two background colours.
    const QImage shown = WaitForSkin(before + 100000, 30s);
    const std::string screenshot = std::string(SCREENSHOT_FOLDER) + "/ostrel_xvfb.png";
    shown.save(QString::fromStdString(screenshot));
    ASSERT_GE(SkinPixels(shown), before + 100000) << "see " << screenshot << "\n"
                                                  << program.Read(".output.txt");
    EXPECT_FALSE(first.WaitExit(0ms));

    Program second(executable, program / "");
    EXPECT_EQ(second.WaitExit(20s), 0) << program.Read(".output.txt");
    EXPECT_FALSE(first.WaitExit(500ms)); // the first copy runs on with its one window
    EXPECT_GE(SkinPixels(Screen()), before + 100000);

    first.Terminate();
    EXPECT_TRUE(first.WaitExit(10s));
    EXPECT_EQ(program.UsersColumn("Username"), std::vector<std::string>{"Alice"});
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The screen of the X server this test runs on, whatever the rest of the suite uses.
    if (std::getenv("DISPLAY") != nullptr)
        qunsetenv("QT_QPA_PLATFORM");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
