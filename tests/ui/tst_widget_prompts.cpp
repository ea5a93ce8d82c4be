// The window's message boxes: texts, title ("Velmora" unless given), icon and buttons as asked.

#include "widget_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace velmora;

class TestWidgetPrompts : public QObject
{
    Q_OBJECT
private slots:
    void messageBox_data();
    void messageBox();
    void fileFilter();
    void scriptedAnswersComeFirst();
};

// The first four columns are what ask() is given and which button the test presses; the last four
// are the title, icon and buttons the box must show and the answer ask() must return. Enums travel
// as ints.
void TestWidgetPrompts::messageBox_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<int>("shownIcon");
    QTest::addColumn<int>("shownButtons");
    QTest::addColumn<int>("answer");
    // An empty title is shown as "Velmora".
    QTest::newRow("no title, OK") << QString() << int(UserPrompts::Icon::None)
                                  << int(UserPrompts::Buttons::Ok) << int(QMessageBox::Ok)
                                  << QStringLiteral("Velmora") << int(QMessageBox::NoIcon)
                                  << int(QMessageBox::Ok) << int(UserPrompts::Answer::Ok);
    // With three buttons, pressing Cancel must come back as Answer::Cancel.
    QTest::newRow("save question, Cancel")
        << QStringLiteral("Save Changes") << int(UserPrompts::Icon::Question)
        << int(UserPrompts::Buttons::YesNoCancel) << int(QMessageBox::Cancel)
        << QStringLiteral("Save Changes") << int(QMessageBox::Question)
        << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << int(UserPrompts::Answer::Cancel);
    QTest::newRow("delete, No") << QStringLiteral("Delete Selected Sentences")
                                << int(UserPrompts::Icon::Question) << int(UserPrompts::Buttons::YesNo)
                                << int(QMessageBox::No) << QStringLiteral("Delete Selected Sentences")
                                << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
                                << int(UserPrompts::Answer::No);
    QTest::newRow("information, OK Cancel")
        << QString() << int(UserPrompts::Icon::Information) << int(UserPrompts::Buttons::OkCancel)
        << int(QMessageBox::Ok) << QStringLiteral("Velmora") << int(QMessageBox::Information)
        << int(QMessageBox::Ok | QMessageBox::Cancel) << int(UserPrompts::Answer::Ok);
}

void TestWidgetPrompts::messageBox()
{
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(QString, shownTitle);
    QFETCH(int, shownIcon);
    QFETCH(int, shownButtons);
    QFETCH(int, answer);

    // ask() blocks in the box's modal loop, so the zero-delay timer is queued first; it fires
    // inside that loop, reads the box and clicks the chosen button, which ends the loop.
    WidgetPrompts prompts;
    QString seenTitle, seenText;
    // The values start at -1, so the comparisons fail if the timer never ran.
    int seenIcon = -1;
    int seenButtons = -1;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        seenButtons = int(box->standardButtons());
        // The int from the row is cast back to the standard button to press.
        box->button(QMessageBox::StandardButton(press))->click();
    });
    const UserPrompts::Answer got = prompts.ask(QStringLiteral("Message text."), title,
                                                UserPrompts::Icon(icon), UserPrompts::Buttons(buttons));
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenText, QStringLiteral("Message text."));
    QCOMPARE(seenIcon, shownIcon);
    QCOMPARE(seenButtons, shownButtons);
    QCOMPARE(int(got), answer);
}

// qtFilter turns "label|pattern" pairs into Qt filters joined by ";;", e.g. "Text|*.txt|All|*.*"
// becomes "Text (*.txt);;All (*.*)". When the label already contains "(*.vlm)", the pattern is not
// added a second time.
void TestWidgetPrompts::fileFilter()
{
    QCOMPARE(WidgetPrompts::qtFilter(QStringLiteral("VLM Project (*.vlm)|*.vlm")),
             QStringLiteral("VLM Project (*.vlm)"));
    QCOMPARE(WidgetPrompts::qtFilter(QStringLiteral("Text|*.txt|All|*.*")),
             QStringLiteral("Text (*.txt);;All (*.*)"));
}

// Queued answers and file names are used before any dialog is shown, so no box appears and no
// timer is needed.
void TestWidgetPrompts::scriptedAnswersComeFirst()
{
    WidgetPrompts prompts;
    prompts.queueAnswer(UserPrompts::Answer::No);
    prompts.queueFileName(QStringLiteral("/tmp/a.vlm"));
    // Takes the queued No, although Yes is also offered.
    QCOMPARE(prompts.ask(QStringLiteral("Q?"), QString(), UserPrompts::Icon::Question,
                         UserPrompts::Buttons::YesNo),
             UserPrompts::Answer::No);
    // Returns the queued name, not the suggested "/tmp/tea.vlm".
    QCOMPARE(prompts.saveFileName(QStringLiteral("Save Project"), QStringLiteral("VLM Project (*.vlm)|*.vlm"),
                                  QStringLiteral("/tmp/tea.vlm")),
             QStringLiteral("/tmp/a.vlm"));
    // With the queues empty, unattended mode answers Yes to a three-button question and gives an
    // empty name for a file to open.
    prompts.setUnattended(true);
    QCOMPARE(prompts.ask(QStringLiteral("Q?"), QString(), UserPrompts::Icon::Question,
                         UserPrompts::Buttons::YesNoCancel),
             UserPrompts::Answer::Yes);
    QCOMPARE(prompts.openFileName(QStringLiteral("Open Project"), QString(), QStringLiteral("/tmp")),
             QString());
    // The starting place of each file request is recorded, including the one answered from the
    // queue: first the save, then the open.
    QCOMPARE(prompts.dialogStarts(), (QStringList{QStringLiteral("/tmp/tea.vlm"), QStringLiteral("/tmp")}));
    // Both questions are recorded, the scripted one and the unattended one.
    QCOMPARE(prompts.asked().size(), 2);
}

QTEST_MAIN(TestWidgetPrompts)
#include "tst_widget_prompts.moc"
