#include "ClientList.h"

namespace {
// Created once at start-up on the main thread, before the web server serves any session.
TClientList* gClientList = nullptr;
} // namespace

TClientList* ClientList() noexcept {
    return gClientList;
}

void CreateClientList() {
    if (gClientList == nullptr)
        gClientList = new TClientList;
}
