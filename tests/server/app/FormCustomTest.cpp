// The server window on the offscreen platform: what its status bar and addresses show for the
// settings it reads, the web sessions it counts, the commands it runs, the instance messages
// it acts on, and the order of its shutdown.
#include "AppLog.h"
#include "AppPaths.h"
#include "FormCustom.h"
#include "StationThreadList.h"

#include "desktop/InstanceChannel.h"

#include "support/HeldPort.h"
#include "support/VncGreeting.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

std::string ServerXmlRow(const std::string& row) {
    return R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
           R"(<FIELD attrname="Title" fieldtype="string" WIDTH="75"/><FIELD attrname="ServerURL" fieldtype="string" WIDTH="400"/>)"
           R"(<FIELD attrname="Port" fieldtype="i4"/><FIELD attrname="SSLPort" fieldtype="i4"/>)"
           R"(<FIELD attrname="AccessDeniedFile" fieldtype="string" WIDTH="300"/><FIELD attrname="MaxLogEntries" fieldtype="i4"/>)"
           R"(<FIELD attrname="LogActive" fieldtype="boolean"/></FIELDS><PARAMS/></METADATA><ROWDATA>)" +
           row + "</ROWDATA></DATAPACKET>";
}

std::string Row(int port, int sslPort) {
    return R"(<ROW Title="Halvik" ServerURL="stored.example" Port=")" + std::to_string(port) +
           R"(" SSLPort=")" + std::to_string(sslPort) + R"(" MaxLogEntries="100" LogActive="TRUE"/>)";
}

std::string Text(QLabel* label) {
    return label->text().toStdString();
}

// A web service that notes what happens to it in the test's journal.
class FakeWebService final : public WebService {
public:
    FakeWebService(std::vector<std::string>& journal, ListenerStatus https) : journal_(journal), https_(std::move(https)) {}
    int HttpPort() const noexcept override { return 18080; }
    ListenerStatus Https() const override { return https_; }
    void Stop() noexcept override { journal_.push_back("web stopped"); }

private:
    std::vector<std::string>& journal_;
    ListenerStatus https_;
};

class FormCustomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
        InitAppPathsFor(folder.path());
        // No page to ask: the lookup gives the address an earlier lookup stored.
        folder.Write("main.ini", "[IPLOOKUP]\r\nHOST=\r\nIP=203.0.113.9\r\n");
    }
    void TearDown() override {
        window.reset();
        qApp->setStyleSheet({});
        ClearAppPaths();
    }

    // `vncPlatform`: the VNC platform entry the window is shown on, if any.
    TFormCustom& Open(const std::string& vncPlatform = {}) {
        FormCustomOptions options;
        options.vncPlatform = vncPlatform;
        options.webService = [this](ConnectionCounter&,
                                    ServerObjects& shared) -> std::unique_ptr<WebService> {
            // The web server starts last: the settings are read and the lists exist.
            journal.push_back(std::string("web started") +
                              (shared.StationThreads.Count() == 0 ? " after the lists"
                                                                  : " too early"));
            return std::make_unique<FakeWebService>(journal, https);
        };
        options.openUrl = [this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        };
        // On VNC the starts come from threads of their own.
        options.startProgram = [this](const std::string& file, const std::string& qtPlatform) {
            {
                std::lock_guard lock(startedMutex);
                started.push_back(file);
                startedPlatforms.push_back(qtPlatform);
            }
            return starter ? starter(file, qtPlatform) : startsSucceed;
        };
        options.companionTiming = companionTiming;
        options.interfaces = [] {
            return std::vector<platform::net::InterfaceAddress>{
                {"lo", true, true, "127.0.0.1"}, {"eth0", true, false, "10.1.2.3"}};
        };
        options.onClosed = [this] { journal.push_back("closed"); };
        window = std::make_unique<TFormCustom>(std::move(options));
        return *window;
    }

    testsupport::TempFolder folder;
    // What the web service reports of its HTTPS listener.
    ListenerStatus https{ListenerStatus::State::Listening, 443, {}};
    std::vector<std::string> journal;
    std::vector<std::string> opened;
    std::mutex startedMutex;
    std::vector<std::string> started;
    std::vector<std::string> startedPlatforms;
    CompanionVncTiming companionTiming;
    bool startsSucceed = false;
    // Starts the program for real when set.
    std::function<bool(const std::string&, const std::string&)> starter;
    std::unique_ptr<TFormCustom> window;
};

struct StatusCase {
    const char* name;
    std::optional<std::string> serverXml;  // nothing: no file, the template is exported
    const char* port;
    ListenerStatus https;
    const char* sslPort;
    const char* local;
    const char* remote;
};

void PrintTo(const StatusCase& value, std::ostream* out) {
    *out << value.name;
}

class FormCustomStatus : public FormCustomTest, public ::testing::WithParamInterface<StatusCase> {};

using State = ListenerStatus::State;

TEST_P(FormCustomStatus, ShowsThePortsAndAddressesOfTheSettingsRead) {
    const auto& param = GetParam();
    if (param.serverXml)
        folder.Write("Server.xml", *param.serverXml);
    https = param.https;
    TFormCustom& form = Open();
    EXPECT_EQ(Text(form.StatusPanels[0]), param.port);
    EXPECT_EQ(Text(form.StatusPanels[1]), param.sslPort);
    // The hint tells why HTTPS does not listen, or what it serves with that wants mending, as
    // rich text that the tooltip wraps.
    const std::string hint = form.StatusPanels[1]->toolTip().toStdString();
    EXPECT_NE(hint.find(param.https.problem), std::string::npos) << hint;
    EXPECT_TRUE(Qt::mightBeRichText(form.StatusPanels[1]->toolTip())) << hint;
    EXPECT_EQ(Text(form.StatusPanels[2]), "Connections: 0");
    // Secure Login only while HTTPS listens; otherwise its hint says why it is off.
    const bool listening = param.https.state == State::Listening;
    EXPECT_EQ(form.BitBtn10->isEnabled(), listening);
    if (!listening)
        EXPECT_EQ(form.BitBtn10->toolTip(), form.StatusPanels[1]->toolTip());
    EXPECT_EQ(Text(form.lblpLocalUrl), param.local);
    EXPECT_EQ(Text(form.lblpRemoteURL), param.remote);
    EXPECT_EQ(Text(form.lblLocalUrl), "Local URL:");
    EXPECT_EQ(Text(form.lblRemoteUrl), "Remote URL:");
    // An address without a host is no address: it shows as plain text, and a click opens nothing.
    EXPECT_EQ(form.lblpRemoteURL->font().underline(), Text(form.lblpRemoteURL) != "unknown");
    QTest::mouseClick(form.lblpRemoteURL, Qt::LeftButton);
    EXPECT_EQ(opened.size(), Text(form.lblpRemoteURL) == "unknown" ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FormCustomStatus,
    ::testing::Values(
        StatusCase{"FreshFolder", std::nullopt, "Port: 8888", {State::Listening, 443, {}}, "SSL Port: 443",
                   "http://10.1.2.3:8888", "http://203.0.113.9:8888"},
        StatusCase{"OwnPorts", ServerXmlRow(Row(9000, 9443)), "Port: 9000", {State::Listening, 9443, {}},
                   "SSL Port: 9443", "http://10.1.2.3:9000", "http://203.0.113.9:9000"},
        StatusCase{"Port80", ServerXmlRow(Row(80, 443)), "Port: 80", {State::Listening, 443, {}}, "SSL Port: 443",
                   "http://10.1.2.3", "http://203.0.113.9"},
        // The SSL port shows only while HTTPS listens on it; otherwise that it is off, and why.
        StatusCase{"SslTurnedOff", ServerXmlRow(Row(9000, 0)), "Port: 9000", {State::Off, 0, {}}, "SSL: off",
                   "http://10.1.2.3:9000", "http://203.0.113.9:9000"},
        StatusCase{"SslPortTaken", ServerXmlRow(Row(9000, 9443)), "Port: 9000",
                   {State::PortUnusable, 9443, "Address already in use"}, "SSL: 9443 unusable",
                   "http://10.1.2.3:9000", "http://203.0.113.9:9000"},
        StatusCase{"NoCertificate", ServerXmlRow(Row(9000, 9443)), "Port: 9000",
                   {State::CertificateFails, 9443, "HTTPS is off: the program folder holds no certificate",
                    "no certificate"},
                   "SSL: no certificate", "http://10.1.2.3:9000", "http://203.0.113.9:9000"},
        StatusCase{"KeyPassword", ServerXmlRow(Row(9000, 9443)), "Port: 9000",
                   {State::CertificateFails, 9443, "HTTPS is off: key.pem is not opened by the password",
                    "key password"},
                   "SSL: key password", "http://10.1.2.3:9000", "http://203.0.113.9:9000"},
        // Serving with something to mend: the port, and the hint says what.
        StatusCase{"ExpiredCertificate", ServerXmlRow(Row(9000, 9443)), "Port: 9000",
                   {State::Listening, 9443, "HTTPS: the certificate cert.pem expired on 2020-01-02", "expired"},
                   "SSL Port: 9443", "http://10.1.2.3:9000", "http://203.0.113.9:9000"},
        // Without a row the defaults apply and no public address is looked up: there is no
        // remote address to show.
        StatusCase{"NoRow", ServerXmlRow(""), "Port: 80", {State::Listening, 443, {}}, "SSL Port: 443",
                   "http://10.1.2.3", "unknown"},
        StatusCase{"Damaged", std::string("<damaged"), "Port: 0", {State::Off, 0, {}}, "SSL: off",
                   "http://10.1.2.3:0", "unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

// The damaged data files the start finds stand in the status bar, one a line, until a read
// finds them whole again.
TEST_F(FormCustomTest, TheStatusBarNamesTheDamagedDataFiles) {
    folder.Write("Users.xml", "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA");
    folder.Write("Device.xml", "not a datapacket");
    TFormCustom& form = Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.statusBar()->currentMessage().isEmpty(); }, 5000));
    EXPECT_EQ(form.statusBar()->currentMessage().toStdString(),
              "Device.xml is damaged: the TV, camera and disc pages list no stations until it is "
              "mended.\nUsers.xml is damaged: nobody can sign in until it is mended (Ostrel opens "
              "it read-only and shows where it is damaged).");
    // Read whole again while the server runs: its notice goes.
    form.Core().Shared()->DamagedFiles.ReportReadable(folder / "Device.xml");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return form.statusBar()->currentMessage().toStdString().rfind("Users.xml is damaged", 0) == 0;
    }, 5000)) << form.statusBar()->currentMessage().toStdString();
}

TEST_F(FormCustomTest, LaysOutTheWindowAndItsMenu) {
    TFormCustom& form = Open();
    form.show();
    EXPECT_EQ(form.windowTitle(), "Halvik");
    EXPECT_EQ(form.size(), QSize(334, 409));
    std::vector<std::string> captions;
    for (QPushButton* button : {form.BitBtn6, form.BitBtn10, form.BitBtn2, form.BitBtn3,
                                form.BitBtn4, form.BitBtn1, form.BitBtn7}) {
        captions.push_back(button->text().toStdString());
        EXPECT_EQ(button->size(), QSize(142, 28));
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Login", "Secure Login", "Configure Server",
                                                  "Media Library", "User Manager",
                                                  "Remote Control Editor", "Shutdown Server"}));
    EXPECT_EQ(form.pButtons->x(), (form.pClient->width() - form.pButtons->width()) / 2);
    // The address captions are whole in the platform's font, and the addresses start after them.
    for (QLabel* caption : {form.lblLocalUrl, form.lblRemoteUrl}) {
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << Text(caption);
        EXPECT_GE(form.lblpLocalUrl->x(), caption->geometry().right()) << Text(caption);
    }
    std::vector<std::string> items;
    for (QAction* action : form.PopupMenu()->actions())
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Show Server", "Hide Server", "-",
                                               "Configure Server", "-", "Media Library",
                                               "User Manager", "Remote Control Editor", "-",
                                               "Skins", "-", "Help", "-", "About", "-", "Exit"}));
}

TEST_F(FormCustomTest, CountsSessionsFromWebThreadsOnTheMainThread) {
    TFormCustom& form = Open();
    std::thread first([&] { form.Connections().SessionOpened(); });
    std::thread second([&] { form.Connections().SessionOpened(); });
    first.join();
    second.join();
    std::thread([&] { form.Connections().SessionClosed(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(Text(form.StatusPanels[2]), "Connections: 1");
}

TEST_F(FormCustomTest, CommandsOpenTheWebInterfaceAndStartTheCompanions) {
    folder.Write("Server.xml", ServerXmlRow(Row(8888, 8443)));
    TFormCustom& form = Open();
    QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
    QTest::mouseClick(form.BitBtn10, Qt::LeftButton);
    QTest::mouseClick(form.lblpLocalUrl, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:18080/", "https://10.1.2.3:8443",
                                                "http://10.1.2.3:8888"}));

    for (QPushButton* button : {form.BitBtn2, form.BitBtn3, form.BitBtn4, form.BitBtn1})
        QTest::mouseClick(button, Qt::LeftButton);
    const std::string app = AppPaths().AppPath;
    EXPECT_EQ(started, (std::vector<std::string>{app + "Tarvane", app + "Shelvor", app + "Ostrel",
                                                 app + "Kestrom"}));
    // Off VNC they start on the server's own platform.
    EXPECT_EQ(startedPlatforms, std::vector<std::string>(4, ""));
}

// The digits after "port=" at the end of a VNC platform entry.
int PortOf(const std::string& entry) {
    return std::stoi(entry.substr(entry.rfind("port=") + 5));
}

// What the status bar names, once it names anything (within `timeout`).
std::string Notice(TFormCustom& form, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    QTest::qWaitFor([&form] { return !form.statusBar()->currentMessage().isEmpty(); },
                    static_cast<int>(timeout.count()));
    return form.statusBar()->currentMessage().toStdString();
}

TEST_F(FormCustomTest, OnVncEachCompanionGetsAFreePortOfItsOwnAndNoWindowIsNamedWhereNoneShows) {
    // The server's own VNC port, and the next one taken by some other program.
    std::unique_ptr<testsupport::HeldPort> server, next;
    while (!next) {
        server = std::make_unique<testsupport::HeldPort>();
        next = testsupport::HeldPort::Hold(server->Port() + 1);
    }
    startsSucceed = true; // but nothing shows: no VNC server greets on the ports given
    companionTiming.showWait = std::chrono::milliseconds(300);
    TFormCustom& form = Open("vnc:size=800x600:port=" + std::to_string(server->Port()));
    // Two at once: the first has not taken its port when the second starts.
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        std::lock_guard lock(startedMutex);
        return startedPlatforms.size() == 2;
    }, 20000));
    std::vector<int> ports;
    for (const auto& entry : startedPlatforms) {
        EXPECT_EQ(entry.rfind("vnc:size=800x600:port=", 0), 0u) << entry;
        ports.push_back(PortOf(entry));
        EXPECT_GT(ports.back(), server->Port() + 1);
    }
    EXPECT_NE(ports[0], ports[1]);
    ASSERT_TRUE(QTest::qWaitFor([&form] {
        return form.statusBar()->currentMessage().contains(QStringLiteral("did not show"));
    }, 20000));
    const std::string notice = form.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(notice.find("shows its window"), std::string::npos) << notice;
    FlushAppLog();
    const std::string log = testsupport::ReadAll(folder / "Applog.xml");
    EXPECT_EQ(log.find("shows its window"), std::string::npos) << log;
    EXPECT_NE(log.find(" did not show its window on VNC port "), std::string::npos) << log;
}

// Sets environment variables for the test's life and puts the old values back.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values) {
        for (auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(FormCustomTest, OnVncAProgramThatRunsAlreadyIsNamedWhereItsRunningCopyShows) {
    const testsupport::HeldPort server;
    startsSucceed = true;
    companionTiming.showWait = std::chrono::milliseconds(300);
    // The copy that runs is on 5990 and says so over its single-start channel.
    std::filesystem::create_directory(folder / ".runtime");
    std::filesystem::permissions(folder / ".runtime", std::filesystem::perms::owner_all);
    const ScopedEnvironment environment({{"XDG_RUNTIME_DIR", (folder / ".runtime").string()}});
    auto running = std::make_unique<platform::desktop::InstanceChannel>("Ostrel", folder / ".runtime");
    ASSERT_TRUE(running->TryBecomeFirst());
    running->SetVncPort(5990);
    running->Listen([](int, int) {});

    companionTiming.endPoll = std::chrono::milliseconds(50);
    TFormCustom& form = Open("vnc:port=" + std::to_string(server.Port()));
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(Notice(form), "Ostrel shows its window on VNC port 5990");
    {
        std::lock_guard lock(startedMutex);
        ASSERT_EQ(startedPlatforms.size(), 1u); // started all the same: it hands over
        EXPECT_NE(PortOf(startedPlatforms[0]), 5990);
    }
    // The notice ends when the copy it named has ended, not a minute later.
    QTest::qWait(300);
    EXPECT_EQ(form.statusBar()->currentMessage(), "Ostrel shows its window on VNC port 5990");
    running.reset();
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.statusBar()->currentMessage().isEmpty(); },
                                20000));
}

// Ostrel itself on VNC: started by the window, it is reachable on the port the window names;
// started again while it runs, the window names the port of the running copy, which is still
// reachable there (the new copy hands over to it and ends).
TEST_F(FormCustomTest, OnVncOstrelIsReachableOnThePortTheWindowNamesAlsoWhenItRunsAlready) {
    std::filesystem::copy_file(OSTREL_EXECUTABLE, folder / "Ostrel");
    std::filesystem::create_directory(folder / ".runtime");
    std::filesystem::permissions(folder / ".runtime", std::filesystem::perms::owner_all);
    // What Ostrel inherits: its own single-start lock and settings.
    const ScopedEnvironment environment({{"XDG_RUNTIME_DIR", (folder / ".runtime").string()},
                                         {"XDG_CONFIG_HOME", (folder / ".config").string()}});
    const testsupport::HeldPort server;
    std::mutex pidsMutex;
    std::vector<long long> pids;
    // Ended by their ids however the test ends.
    struct Ending {
        std::vector<long long>& pids;
        ~Ending() {
            for (const long long pid : pids)
                if (pid > 0)
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    } ending{pids};
    starter = [&](const std::string& file, const std::string& qtPlatform) {
        long long pid = 0;
        const bool started = StartCompanionProgram(file, qtPlatform, &pid);
        std::lock_guard lock(pidsMutex);
        pids.push_back(pid);
        return started;
    };
    TFormCustom& form = Open("vnc:port=" + std::to_string(server.Port()));
    const std::string named = "Ostrel shows its window on VNC port ";
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    const std::string first = Notice(form, std::chrono::seconds(60));
    ASSERT_EQ(first.rfind(named, 0), 0u) << first;
    const int port = std::stoi(first.substr(named.size()));
    EXPECT_EQ(testsupport::VncGreeting(port, std::chrono::seconds(5)).rfind("RFB 003.00", 0), 0u);

    form.statusBar()->clearMessage();
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(Notice(form, std::chrono::seconds(60)), named + std::to_string(port));
    EXPECT_EQ(testsupport::VncGreeting(port, std::chrono::seconds(5)).rfind("RFB 003.00", 0), 0u);
    std::lock_guard lock(pidsMutex);
    ASSERT_EQ(startedPlatforms.size(), 2u);
    EXPECT_NE(PortOf(startedPlatforms[1]), port);
}

TEST_F(FormCustomTest, OnVncACompanionThatCannotStartIsNotAnnounced) {
    const testsupport::HeldPort server;
    TFormCustom& form = Open("vnc:port=" + std::to_string(server.Port()));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        std::lock_guard lock(startedMutex);
        return startedPlatforms.size() == 1;
    }, 20000));
    // What the start would have said comes right after its starter answered.
    QTest::qWait(200);
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
}

TEST_F(FormCustomTest, SecureLoginLeavesOutTheStandardPort) {
    folder.Write("Server.xml", ServerXmlRow(Row(8888, 443)));
    Open().SecureLogin();
    EXPECT_EQ(opened, std::vector<std::string>{"https://10.1.2.3"});
}

TEST_F(FormCustomTest, InstanceMessagesShowTheWindowAndReapplyTheSkin) {
    TFormCustom& form = Open();
    form.hide();
    form.WMUser(5, 0);
    EXPECT_FALSE(form.isVisible());
    form.WMUser(3, 3);
    EXPECT_TRUE(form.isVisible());

    const auto skin = folder.Write("skins/Mine.skn", "QPushButton { color: red; }");
    folder.Write("main.ini", "[MAIN]\r\nSKINFILE=" + skin.string() + "\r\n");
    form.WMUser(9, 0);
    EXPECT_EQ(qApp->styleSheet().toStdString(), "QPushButton { color: red; }");
}

TEST_F(FormCustomTest, ClosingStopsTheWebServerBeforeTheShutdownIsLogged) {
    TFormCustom& form = Open();
    ASSERT_EQ(journal, std::vector<std::string>{"web started after the lists"});
    form.close();
    EXPECT_EQ(journal, (std::vector<std::string>{"web started after the lists", "web stopped",
                                                 "closed"}));
    const std::string log = testsupport::ReadAll(folder / "Applog.xml");
    const auto started = log.find("Message=\"Server started\"");
    const auto shutdown = log.find("Message=\"Server shutdown\"");
    ASSERT_NE(started, std::string::npos);
    ASSERT_NE(shutdown, std::string::npos);
    EXPECT_LT(started, shutdown);
    EXPECT_EQ(form.Core().Shared(), nullptr);
    // After the shutdown nothing reaches the log any more.
    LogMessage("late", "Server");
    EXPECT_EQ(testsupport::ReadAll(folder / "Applog.xml").find("late"), std::string::npos);
}

} // namespace
