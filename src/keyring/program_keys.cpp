/*
 * Finds the Brave Search API key for a program without a window. It tries the environment variable
 * first, then the key store built over the desktop keyring. When both are empty it builds a
 * one-line problem.
 */
#include "keyring/program_keys.h"

#include "keyring/keychain_store.h"
#include "shell/api_key_store.h"

#include <QDir>

namespace velmora {

FoundApiKey braveKeyForProgram()
{
    FoundApiKey found;
    // The value is trimmed, so a variable holding only blanks counts as unset and the keyring is
    // asked.
    found.key = qEnvironmentVariable(kBraveKeyVariable).trimmed();
    if (!found.key.isEmpty())
        return found;
    const std::shared_ptr<ApiKeyStore> store = ApiKeyStore::forBrave(std::make_shared<KeychainStore>());
    const ApiKeyStore::Loaded loaded = store->load();
    found.key = loaded.key;
    if (!found.key.isEmpty())
        return found;
    found.problem = QStringLiteral("no Brave Search API key: store one in the window's Search Service dialog, "
                                   "or set %1 for a script")
                        .arg(QLatin1String(kBraveKeyVariable));
    // The keyring's reason is added only when the keyring was unavailable and gave one.
    if (!loaded.keyringAvailable && !loaded.keyringProblem.isEmpty())
        found.problem += QStringLiteral(" (no keyring: %1)").arg(loaded.keyringProblem);
    if (!loaded.fileProblem.isEmpty())
        found.problem += QStringLiteral(" (%1)").arg(loaded.fileProblem);
    return found;
}

} // namespace velmora
