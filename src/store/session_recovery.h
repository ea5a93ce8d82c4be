#pragma once

#include <QString>

namespace velmora {

class UserPrompts;
class Workspace;

// Work kept aside when the desktop session ends the program: it closes without the save
// question, and sentences the writer has not saved go to a recovery file in the data folder,
// offered once at the next start.

// Where the workspace is kept: Recovered.vlm in `dataFolder`.
QString recoveryFilePath(const QString &dataFolder);

// Writes the workspace to the recovery file when its sentence list has rows. Returns whether it
// wrote one.
bool keepWorkForRecovery(const Workspace &ws, const QString &dataFolder);

// At start-up: when a recovery file exists, asks whether to open it. Yes loads it as a project
// that belongs to no file yet (the next Save asks for a name). Afterwards the file is moved
// aside to Recovered-previous.vlm (never deleted), so the offer is made once; a file that cannot
// be read is reported and stays, to be offered again.
void offerRecoveredWork(Workspace &ws, UserPrompts &prompts, const QString &dataFolder);

} // namespace velmora
