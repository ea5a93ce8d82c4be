#pragma once

#include "shell/secret_store.h"

#include <QString>

namespace velmora {

// The desktop keyring through QtKeychain: the Secret Service (GNOME Keyring and others that
// speak it) or KWallet, as the desktop offers. Secrets are kept under the service "velmora" and
// their name. Each call runs the keyring's request to its end in a local event loop, so it
// needs a QCoreApplication and belongs on the thread that runs it; it gives up after
// timeoutMs (a keyring that asks the user to unlock it waits for the user).
//
// No keyring (no D-Bus session, no Secret Service, no KWallet) answers Unavailable with the
// system's reason.
class KeychainStore : public SecretStore
{
public:
    explicit KeychainStore(int timeoutMs = kDefaultTimeoutMs);

    SecretResult read(const QString &name) override;
    SecretResult write(const QString &name, const QString &secret) override;
    SecretResult forget(const QString &name) override;

    static constexpr int kDefaultTimeoutMs = 60000;
    static constexpr const char *kService = "velmora";

private:
    int m_timeoutMs;
};

} // namespace velmora
