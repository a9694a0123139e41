// The demo application as a process, for the browser test and by hand: prints
// "port <n>" once it listens on 127.0.0.1 and serves until its standard input closes.

#include "DemoServer.h"

#include <iostream>
#include <string>

int main() {
    demo::DemoServer server;
    std::cout << "port " << server.Port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
