#include "desktop/CrashReport.h"

#include "files/FileDescriptor.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace platform::desktop {
namespace {

// Everything the signal handler needs is prepared here in advance: it may not allocate.
constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kNameMax = 256;
char g_reportPath[kPathMax];
char g_programName[kNameMax];
volatile std::sig_atomic_t g_reportWritten = 0;
std::terminate_handler g_previousTerminate = nullptr;
alignas(16) char g_alternateStack[64 * 1024];

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

void Put(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void PutNumber(int fd, long long value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    *--p = '\0';
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = '-';
    Put(fd, p);
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGBUS: return "SIGBUS (bus error)";
    }
    return "fatal signal";
}

// Writes the report; `cause` and `detail` are plain text. Safe to call from a signal handler.
void WriteReport(const char* cause, const char* detail) {
    files::FileDescriptor report(::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!report.valid())
        return;
    const int fd = report.get();
    Put(fd, "Program: ");
    Put(fd, g_programName);
    Put(fd, "\nProcess: ");
    PutNumber(fd, ::getpid());
    Put(fd, "\nTime (seconds since 1970): ");
    PutNumber(fd, static_cast<long long>(std::time(nullptr)));
    Put(fd, "\nCause: ");
    Put(fd, cause);
    if (detail != nullptr && *detail != '\0') {
        Put(fd, "\nDetail: ");
        Put(fd, detail);
    }
    Put(fd, "\n\nCall stack:\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    report.Close();
    g_reportWritten = 1;
}

void OnFatalSignal(int signal) {
    if (!g_reportWritten)
        WriteReport(SignalName(signal), nullptr);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

void OnTerminate() {
    if (!g_reportWritten) {
        std::string detail;
        if (const std::exception_ptr error = std::current_exception()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                detail = std::string(typeid(e).name()) + ": " + e.what();
            } catch (...) {
                detail = "an exception of an unknown type";
            }
        }
        WriteReport("uncaught exception (std::terminate)", detail.c_str());
    }
    if (g_previousTerminate != nullptr && g_previousTerminate != OnTerminate)
        g_previousTerminate();
    std::abort();
}

void CopyBounded(char* target, std::size_t size, const std::string& text) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

} // namespace

std::filesystem::path CrashReportPath(const std::filesystem::path& folder,
                                      const std::string& programName) {
    return folder / (programName + "-crash.txt");
}

void InstallCrashReport(const std::filesystem::path& reportFile, const std::string& programName) {
    CopyBounded(g_reportPath, kPathMax, reportFile.string());
    CopyBounded(g_programName, kNameMax, programName);
    g_reportWritten = 0;

    // backtrace() loads its unwinder on first use; do that now, not inside a signal handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    // A stack overflow leaves no stack for the handler: give it its own.
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);

    const std::terminate_handler previous = std::set_terminate(OnTerminate);
    if (previous != OnTerminate)
        g_previousTerminate = previous;
}

} // namespace platform::desktop
