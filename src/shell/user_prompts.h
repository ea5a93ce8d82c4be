#pragma once

#include <QString>

namespace velmora {

// What a command may ask of the person in front of the program. The window implements it with
// message boxes and file dialogs; tests implement it with a scripted fake. Every message box of
// the program goes through here, so every command can run and be tested without a window.
class UserPrompts
{
public:
    enum class Icon { None, Question, Information, Warning, Critical };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~UserPrompts() = default;

    // A message box. An empty title means the application title "Velmora".
    virtual Answer ask(const QString &text, const QString &title, Icon icon, Buttons buttons) = 0;

    // A message box with an OK button only.
    void inform(const QString &text, const QString &title = QString(), Icon icon = Icon::Information)
    {
        ask(text, title, icon, Buttons::Ok);
    }

    // A file dialog; an empty result means the user cancelled. `start` is where it opens: a
    // folder, or for the Save dialog a suggested file in it (empty: wherever the dialog likes).
    virtual QString openFileName(const QString &title, const QString &filter, const QString &start) = 0;
    virtual QString saveFileName(const QString &title, const QString &filter, const QString &start) = 0;
};

} // namespace velmora
