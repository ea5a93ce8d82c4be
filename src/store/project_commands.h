#pragma once

#include <QString>

namespace velmora {

class UserPrompts;
class Workspace;

// The file commands of the main window and the save question that other commands ask before
// they discard the workspace. Messages and file dialogs go through `prompts`.

// Clears the workspace: subtopics, sentence rows with their addresses, keyword box,
// custom-subtopic box, source label, full-sentence box and article preview. The project path
// and the flags stay.
void newProject(Workspace &ws);

// The save question "Do you want to save the changes to the Project?", asked again until the
// project is written or the user answers No or Cancel. Returns whether the caller may go on
// (false after Cancel). Callers ask it only when the sentence list has rows.
bool PromptSaveProject(Workspace &ws, UserPrompts &prompts);

// New Project (the menu command): clears the workspace without asking; SentenceListFresh is set.
void newProjectCommand(Workspace &ws);
// The New Project button: the save question first when the sentence list has rows, then New Project.
void newProjectButton(Workspace &ws, UserPrompts &prompts);

// Open Project: the save question when there are rows, the Open dialog, then the file is read
// into a cleared workspace, whose first subtopic is then selected. A name that is no file gives
// "No project with this name exists."; a file that cannot be read as a project gives a message
// and leaves the workspace (and the project path) as they were.
void openProjectCommand(Workspace &ws, UserPrompts &prompts);

// Save Project: writes to the project path without asking, or asks for a name with the Save
// dialog and, for an existing file, whether to replace it. A file whose replacement was
// declined is not written by a later Save without asking again. A failed write is reported
// and leaves ProjectSaved false.
void saveProjectCommand(Workspace &ws, UserPrompts &prompts);

// The name a Save dialog's answer is written under: with ".vlm" added when the file name has no
// extension (a file without one would not show in the Open dialog, which lists *.vlm). An
// extension is one to eight letters and digits after the last dot, at least one a letter, with
// a name before the dot: "notes.txt" and "tea.VLM" stay, "green tea 2.0" gets ".vlm".
QString withProjectExtension(const QString &path);

// Where the Open and Save dialogs open: the folder of the last project opened or saved while it
// exists, else the documents folder. For Save, the keyword (made a file name) is suggested in it.
QString openDialogStart(const Workspace &ws);
QString saveDialogStart(const Workspace &ws);

// Texts of the dialogs and messages.
inline constexpr const char *kProjectFilter = "VLM Project (*.vlm)|*.vlm";
inline constexpr const char *kOpenProjectTitle = "Open Project";
inline constexpr const char *kSaveProjectTitle = "Save Project";

} // namespace velmora
