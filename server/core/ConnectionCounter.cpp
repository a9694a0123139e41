/*
 * Stores the counter's listener and calls it under one mutex, so replacing the listener never
 * overlaps a call to it.
 */
#include "ConnectionCounter.h"

void ConnectionCounter::SetListener(Listener listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void ConnectionCounter::Changed(int count) {
    std::lock_guard lock(listenerMutex_);
    if (listener_)
        listener_(count);
}
