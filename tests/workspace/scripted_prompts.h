/*
 * Test double for UserPrompts: ask records each message box in boxes, then returns the next entry
 * queued in answers or, once that queue is empty, the answer of the box's first button. The file
 * dialogs return an empty name, and texts lists the recorded box texts in the order they were
 * asked.
 */
#pragma once

#include "workspace/user_prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// A UserPrompts that records every message box and answers from a script (then with the
// first button of the box).
class ScriptedPrompts : public UserPrompts
{
public:
    struct Box
    {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };

    QList<Box> boxes;
    QList<Answer> answers;

    // The box is recorded before the queue is consulted, so a call answered from the script is
    // still counted in boxes.
    Answer ask(const QString &text, const QString &title, Icon icon, Buttons buttons) override
    {
        boxes.append(Box{text, title, icon, buttons});
        if (!answers.isEmpty())
            return answers.takeFirst();
        switch (buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        }
        return Answer::Ok;
    }
    QString openFileName(const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &) override { return QString(); }

    QStringList texts() const
    {
        QStringList out;
        for (const Box &b : boxes)
            out.append(b.text);
        return out;
    }
};

} // namespace velmora
