/*
 * Defines the four subsystem logging categories; each shows info messages and above by default,
 * and debug only when turned on.
 */
#include "shell/logging.h"

namespace velmora {

Q_LOGGING_CATEGORY(lcResearch, "velmora.research", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFetch, "velmora.fetch", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGateway, "velmora.gateway", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "velmora.store", QtInfoMsg)

} // namespace velmora
