#pragma once

#include "workspace/publishing.h"

namespace velmora {

// The system clipboard for the publishing commands.
class QtClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
};

// Opens a web address in the default browser; only http and https addresses are handed on.
bool openWebAddress(const QString &address);

// Opens a demo page's file:// address in the default browser (see gateway::isDemoPageAddress);
// returns false, opening nothing, for any other address.
bool openDemoPage(const QString &address);

} // namespace velmora
