#pragma once

#include <optional>

namespace velmora {

// Whether the system reports a network connection: QNetworkInformation's reachability
// (Feature::Reachability back end). Disconnected gives false; every other state, and a system
// that cannot tell (no back end, unknown reachability), gives true. Asks once, no retry.
// Call it from the main thread.
bool IsInternetConnected();

// Forces the answer of IsInternetConnected (true/false), or restores the system's answer
// (std::nullopt). For tests and the command-line tool. Thread-safe.
void setInternetConnectedOverride(std::optional<bool> connected);

} // namespace velmora
