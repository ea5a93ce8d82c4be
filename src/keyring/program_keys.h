#pragma once

#include <QString>

namespace velmora {

// The environment variable that hands a Brave Search API key to the command-line programs, for
// scripts and servers without a desktop keyring.
inline constexpr const char *kBraveKeyVariable = "VELMORA_BRAVE_KEY";

struct FoundApiKey
{
    QString key;     // empty when none was found
    QString problem; // then: one line saying where to put one (and why the keyring could not help)
};

// The Brave Search API key for a program without a window: VELMORA_BRAVE_KEY when set, else the
// desktop keyring, else the key file the window may have written. Reads the keyring only when
// the variable is unset.
FoundApiKey braveKeyForProgram();

} // namespace velmora
