#pragma once

#include "shell/user_prompts.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

namespace velmora {

// Message boxes and file dialogs of the window. A box without a title of its own shows
// "Velmora". Tests script it: queued answers and file names are used in order instead of
// showing anything, and every message asked is recorded.
class WidgetPrompts : public UserPrompts
{
public:
    explicit WidgetPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    Answer ask(const QString &text, const QString &title, Icon icon, Buttons buttons) override;
    QString openFileName(const QString &title, const QString &filter, const QString &start) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &start) override;

    // The scripted seam.
    struct Asked
    {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };
    // Answers the next message boxes in order without showing them.
    void queueAnswer(Answer answer) { m_answers.enqueue(answer); }
    // Answers the next file dialogs in order (an empty name is a cancelled dialog).
    void queueFileName(const QString &fileName) { m_fileNames.enqueue(fileName); }
    // When set, a message box with no queued answer is answered with its default button (OK,
    // Yes) instead of being shown; file dialogs without a queued name count as cancelled.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    const QList<Asked> &asked() const { return m_asked; }
    // Where each file dialog asked for so far was to open, in order.
    const QStringList &dialogStarts() const { return m_dialogStarts; }
    void clearAsked() { m_asked.clear(); }

    // "VLM Project (*.vlm)|*.vlm" → "VLM Project (*.vlm)".
    static QString qtFilter(const QString &filter);
    static QString boxTitle(const QString &title);

private:
    QPointer<QWidget> m_parent;
    QQueue<Answer> m_answers;
    QQueue<QString> m_fileNames;
    QList<Asked> m_asked;
    QStringList m_dialogStarts;
    bool m_unattended = false;
};

} // namespace velmora
