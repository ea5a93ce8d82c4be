#pragma once

#include "shell/user_prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test {

// A UserPrompts for tests: records every message box and file dialog and answers from a script.
// A box with only OK is answered OK and takes nothing from the script. A box that asks takes the
// next scripted answer; once the script has run out (or after maxMessages boxes, so that a
// faulty loop ends) it gets the answer the test gave for that case. A file dialog returns the
// next scripted name, then an empty one (cancelled).
class ScriptedPrompts : public UserPrompts
{
public:
    struct Message
    {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };

    explicit ScriptedPrompts(Answer whenScriptRunsOut) : m_whenScriptRunsOut(whenScriptRunsOut) {}

    QList<Answer> answers;
    QStringList fileNames;
    QList<Message> messages;
    QStringList dialogs;      // "open:<title>:<filter>" or "save:<title>:<filter>"
    QStringList dialogStarts; // where each dialog was to open
    int maxMessages = 100;

    Answer ask(const QString &text, const QString &title, Icon icon, Buttons buttons) override
    {
        messages.append(Message{text, title, icon, buttons});
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        if (answers.isEmpty() || messages.size() > maxMessages)
            return m_whenScriptRunsOut;
        return answers.takeFirst();
    }
    QString openFileName(const QString &title, const QString &filter, const QString &start) override
    {
        dialogs.append(QStringLiteral("open:") + title + QLatin1Char(':') + filter);
        dialogStarts.append(start);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString saveFileName(const QString &title, const QString &filter, const QString &start) override
    {
        dialogs.append(QStringLiteral("save:") + title + QLatin1Char(':') + filter);
        dialogStarts.append(start);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out.append(m.text);
        return out;
    }

private:
    Answer m_whenScriptRunsOut;
};

} // namespace velmora::test
