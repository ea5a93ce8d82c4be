/*
 * Answers whether the network is reachable, using a process-wide override when one is set and Qt's
 * QNetworkInformation otherwise.
 */
#include "research/connectivity.h"

#include <QNetworkInformation>

#include <atomic>

namespace velmora {

namespace {

std::atomic<int> g_override{-1}; // -1: ask the system; 0/1: forced answer

} // namespace

bool IsInternetConnected()
{
    const int forced = g_override.load();
    if (forced >= 0)
        return forced == 1;
    // The reachability back end is loaded by the first call that finds no instance; later calls
    // reuse it.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return true; // the system cannot tell
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void setInternetConnectedOverride(std::optional<bool> connected)
{
    // true stores 1, false stores 0, and nullopt stores -1.
    g_override.store(connected ? (*connected ? 1 : 0) : -1);
}

} // namespace velmora
