#pragma once
// What the sessions and the stations of one running server share: the station threads, the
// signed-in users' entries with their personal streams, and the catalogues the stations play
// from. The server makes one at start-up and hands it down; nothing reaches it any other way.

#include "ClientList.h"
#include "DataFileNotices.h"
#include "PlaylistObj.h"
#include "StationGraphWriter.h"
#include "StationThreadList.h"

#include <memory>

struct ServerObjects {
    // The data files found damaged, told to the owner once each.
    DataFileNotices DamagedFiles;
    TPlaylistObj Catalogues{&DamagedFiles};
    // Where stations and personal streams get their graphs (the real writer; tests put a fake
    // or a loopback-bound one), and how often they poll.
    std::shared_ptr<IStationGraphFactory> Graphs = std::make_shared<WriterGraphFactory>();
    StationTimings Timings;
    // Declared after what their threads use, so that they are stopped and joined first when
    // the whole is freed without a shutdown that stops them (a test's or a bench's server).
    StationThreadList StationThreads;
    ClientList Clients;

    StationRuntime Runtime() { return {Graphs, &Catalogues, Timings}; }
};
