#pragma once

#include "workspace/user_prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test {

// UserPrompts with scripted answers; records every message box and dialog it was shown.
// Running out of answers answers Cancel (and an empty file name), so a faulty loop ends.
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

    QList<Answer> answers;
    QStringList fileNames;
    QList<Message> messages;
    QStringList dialogs; // "open:<title>:<filter>" or "save:<title>:<filter>"
    int maxMessages = 100;

    Answer ask(const QString &text, const QString &title, Icon icon, Buttons buttons) override
    {
        messages.append({text, title, icon, buttons});
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        if (answers.isEmpty() || messages.size() > maxMessages)
            return Answer::Cancel;
        return answers.takeFirst();
    }
    QString openFileName(const QString &title, const QString &filter) override
    {
        dialogs.append(QStringLiteral("open:") + title + QLatin1Char(':') + filter);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString saveFileName(const QString &title, const QString &filter) override
    {
        dialogs.append(QStringLiteral("save:") + title + QLatin1Char(':') + filter);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out.append(m.text);
        return out;
    }
};

} // namespace velmora::test
