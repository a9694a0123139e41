#pragma once
// What the sessions and the stations of one running server share: the station threads, the
// signed-in users' entries with their personal streams, and the catalogues the stations play
// from. The server makes one at start-up and hands it down; nothing reaches it any other way.

#include "ClientList.h"
#include "PlaylistObj.h"
#include "StationThreadList.h"

struct ServerObjects {
    StationThreadList StationThreads;
    ClientList Clients;
    TPlaylistObj Catalogues;
};
