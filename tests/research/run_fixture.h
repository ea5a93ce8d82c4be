#pragma once

#include "research/research_run.h"
#include "workspace/user_prompts.h"
#include "workspace/workspace.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::test {

// Answers message boxes from a script (Ok when the script is empty) and records them.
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
    QList<Message> messages;
    QList<Answer> answers;

    Answer ask(const QString &text, const QString &title, Icon icon, Buttons buttons) override
    {
        messages.append(Message{text, title, icon, buttons});
        return answers.isEmpty() ? Answer::Ok : answers.takeFirst();
    }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &) override { return {}; }
    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out << m.text;
        return out;
    }
};

// Records what the run does to the window.
class RecordingView : public ResearchView
{
public:
    QStringList events;
    void lockControls(bool lock) override { events << (lock ? "lock" : "unlock"); }
    void setProgressVisible(bool visible) override { events << (visible ? "progress on" : "progress off"); }
    void setProgressText(const QString &text) override { events << "text:" + text; }
    void startProgressTimer() override { events << "timer start"; }
    void stopProgressTimer() override { events << "timer stop"; }
    void showCompletionNotice() override { events << "notice"; }
    void setResearchPicture(const QString &file) override { events << "picture:" + file; }
    void setResearchEnabled(bool enabled) override { events << (enabled ? "enabled" : "disabled"); }
    void focusKeyword() override { events << "focus"; }
};

// A workspace, its prompts and view, and a run on a temporary data folder.
struct Bench
{
    explicit Bench(const ServiceSettings &services, int jobs = kDefaultFetchJobs)
        : run(workspace, prompts, dir.path())
    {
        run.setView(&view);
        run.setServices(services);
        run.setJobs(jobs);
        HttpOptions quick;
        quick.timeoutMs = 5000;
        run.setHttpOptions(quick);
        FetchOptions fetch;
        fetch.http.timeoutMs = 5000;
        run.setFetchOptions(fetch);
        run.setPromptSaveProject([this] {
            ++saveQuestions;
            return saveAnswer;
        });
    }

    QTemporaryDir dir;
    Workspace workspace;
    ScriptedPrompts prompts;
    RecordingView view;
    ResearchRun run;
    int saveQuestions = 0;
    bool saveAnswer = true;
};

} // namespace velmora::test
