#pragma once

#include <QLoggingCategory>

namespace velmora {

// One logging category per subsystem. They log at debug level only, so they are quiet unless
// turned on, e.g. QT_LOGGING_RULES="velmora.research.debug=true" or "velmora.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcResearch) // velmora.research: the steps of a research run
Q_DECLARE_LOGGING_CATEGORY(lcFetch)    // velmora.fetch: result page downloads and their outcome
Q_DECLARE_LOGGING_CATEGORY(lcGateway)  // velmora.gateway: search requests and back-end answers
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // velmora.store: project and settings files

} // namespace velmora
