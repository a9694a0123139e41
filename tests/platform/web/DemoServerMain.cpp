// The demo application as a process, for the browser test, the connection tests and by hand:
// prints "port <n>" once it listens on 127.0.0.1, then "folder <path>" (its program folder),
// and serves until its standard input closes.

#include "DemoServer.h"

#include <csignal>
#include <iostream>
#include <string>

int main() {
    // A peer that goes while it is written to ends its own connection, never the process.
    std::signal(SIGPIPE, SIG_IGN);
    demo::DemoServer server;
    std::cout << "port " << server.Port() << std::endl;
    std::cout << "folder " << server.Folder().path().string() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
