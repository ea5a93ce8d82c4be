/*
 * Shows the program's questions and file pickers with Qt message boxes and file dialogs, and has a
 * path for running without a person. Each call first records what was asked. It then takes a
 * queued answer or file name when one is waiting, gives a fixed answer when unattended, and only
 * otherwise opens a window.
 */
#include "widget_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace velmora {

// An empty title falls back to the program's name.
QString WidgetPrompts::boxTitle(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("Velmora") : title;
}

// "Text files|*.txt|All files|*.*" becomes "Text files (*.txt);;All files (*.*)". A lone last part
// is dropped, and a filter with no "|" comes back unchanged.
QString WidgetPrompts::qtFilter(const QString &filter)
{
    // Pairs of description and pattern separated by "|"; Qt shows the descriptions, which carry
    // their patterns in brackets.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        out.append(description.contains(QLatin1Char('('))
                       ? description
                       : description + QStringLiteral(" (") + parts.at(i + 1) + QLatin1Char(')'));
    }
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

UserPrompts::Answer WidgetPrompts::ask(const QString &text, const QString &title, Icon icon, Buttons buttons)
{
    // Every question is recorded, even one answered from the queue.
    m_asked.append(Asked{text, title, icon, buttons});
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    if (m_unattended)
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;

    QMessageBox box(m_parent);
    box.setWindowTitle(boxTitle(title));
    box.setText(text);
    // A message may name an address or a file for the writer to copy.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        // Closed with Escape or the window's close: the box's way out.
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QString WidgetPrompts::openFileName(const QString &title, const QString &filter, const QString &start)
{
    // The start folder is recorded on every call, whether or not a dialog opens.
    m_dialogStarts.append(start);
    if (!m_fileNames.isEmpty())
        return m_fileNames.dequeue();
    // When unattended, no file is chosen: the name is empty, as when a dialog is cancelled.
    if (m_unattended)
        return QString();
    return QFileDialog::getOpenFileName(m_parent, title, start, qtFilter(filter));
}

QString WidgetPrompts::saveFileName(const QString &title, const QString &filter, const QString &start)
{
    m_dialogStarts.append(start);
    if (!m_fileNames.isEmpty())
        return m_fileNames.dequeue();
    if (m_unattended)
        return QString();
    // The program asks itself whether to replace an existing file.
    return QFileDialog::getSaveFileName(m_parent, title, start, qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace velmora
