/*
 * Keeps the check marks of the Language and Number Of Results submenus and turns them into
 * Settings.xml and back. At start-up, loadStartupOptions runs LoadSettings first: it reads the
 * file under a size cap, pre-scans it with xmlInputProblem, takes the root's Language and
 * SentencesPerSearch texts and checks the items whose words match. It then fills any group still
 * unchecked with a default. Saving turns the marks into bytes with settingsFileBytes and writes
 * them atomically; language() and resultLimit() turn the marks into the run's options.
 */
#include "store/settings.h"

#include "shell/atomic_file.h"
#include "shell/bounded_file.h"
#include "shell/logging.h"
#include "store/xml_text.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

using Item = OptionsMenu::Item;

// The order in which the settings file's language word is worked out and read back.
constexpr Item kLanguageOrder[] = {Item::French,     Item::German,   Item::Spanish, Item::Italian,
                                   Item::Portuguese, Item::English,  Item::Dutch,   Item::Indonesian,
                                   Item::Finnish,    Item::Norwegian};
// On save each checked item overwrites the word, so the last checked one in this order wins:
// Maximum over 100 over 50.
constexpr Item kResultsOrder[] = {Item::Results50, Item::Results100, Item::ResultsMaximum};

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxSettingsSize = 1 << 20;

} // namespace

// click(German), for example, checks German and unchecks the nine other languages, leaving the
// three result items as they were.
void OptionsMenu::click(Item item)
{
    const bool language = isLanguage(item);
    for (int i = 0; i < kItemCount; ++i) {
        const Item other = static_cast<Item>(i);
        // Only items in the clicked item's own group are rewritten; the other group keeps its
        // marks.
        if (isLanguage(other) == language)
            m_checked[i] = other == item;
    }
}

bool OptionsMenu::anyLanguageChecked() const
{
    for (Item item : kLanguageOrder) {
        if (isChecked(item))
            return true;
    }
    return false;
}

bool OptionsMenu::anyResultsChecked() const
{
    for (Item item : kResultsOrder) {
        if (isChecked(item))
            return true;
    }
    return false;
}

int OptionsMenu::resultLimit() const
{
    // When setChecked has left several marked, 100 takes precedence over 50, and both take
    // precedence over the maximum.
    if (isChecked(Item::Results100))
        return 100;
    if (isChecked(Item::Results50))
        return 50;
    return kMaximumSentences;
}

// Scans the language indices in enum order (English first), so the first checked language wins; a
// word that names no heading language falls back to English.
HeadingLanguage OptionsMenu::language() const
{
    // A language item's word is the English name of its language.
    for (int i = 0; i < index(Item::Results50); ++i) {
        const Item item = static_cast<Item>(i);
        if (isChecked(item))
            return headingLanguageFromName(settingsWord(item)).value_or(HeadingLanguage::English);
    }
    return HeadingLanguage::English;
}

QString OptionsMenu::settingsWord(Item item)
{
    // Indexed by the Item value, so this list must follow the enum's order exactly.
    static const char *const words[kItemCount] = {
        "English",    "Spanish", "German",    "French", "Italian", "Portuguese", "Dutch",
        "Indonesian", "Finnish", "Norwegian", "50",     "100",     "Maximum",
    };
    return QString::fromLatin1(words[index(item)]);
}

QString settingsFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Settings.xml"));
}

QByteArray settingsFileBytes(const OptionsMenu &menu)
{
    // Stays "Default" when nothing in the group is checked; otherwise the last checked item in
    // kLanguageOrder gives the word.
    QString language = QStringLiteral("Default");
    for (Item item : kLanguageOrder) {
        if (menu.isChecked(item))
            language = OptionsMenu::settingsWord(item);
    }
    QString results = QStringLiteral("Default");
    for (Item item : kResultsOrder) {
        if (menu.isChecked(item))
            results = OptionsMenu::settingsWord(item);
    }
    QString xml = QString::fromLatin1(kXmlDeclaration);
    xml += QLatin1String("<VLM><Language>") + escapeXmlText(language) + QLatin1String("</Language>");
    xml += QLatin1String("<SentencesPerSearch>") + escapeXmlText(results) +
           QLatin1String("</SentencesPerSearch>");
    xml += QLatin1String("</VLM>\r\n");
    // The text holds only ASCII words and escaped content, written as UTF-8 after the CR LF
    // declaration.
    return xml.toUtf8();
}

bool SaveSettings(const OptionsMenu &menu, const QString &dataFolder, QString *errorMessage)
{
    const QString path = settingsFilePath(dataFolder);
    QString reason;
    if (writeFileAtomically(path, settingsFileBytes(menu), &reason))
        return true;
    qCDebug(lcStore).noquote() << "cannot save" << path << reason;
    // The caller's message is optional; the failure is logged either way.
    if (errorMessage)
        *errorMessage = QStringLiteral("The settings could not be saved to \"%1\": %2.")
                            .arg(QDir::toNativeSeparators(path), reason);
    return false;
}

void LoadSettings(OptionsMenu &menu, const QString &dataFolder, QString *problem)
{
    const QString path = settingsFilePath(dataFolder);
    // A missing file is no problem: it returns without touching `problem`, and the start-up
    // defaults apply.
    if (!QFileInfo::exists(path))
        return;
    QString reason;
    const std::optional<QByteArray> read = readFileCapped(path, kMaxSettingsSize, &reason);
    // The pre-scan runs only when the read succeeded; otherwise `reason` still holds the read's
    // own reason.
    if (read)
        reason = xmlInputProblem(*read);
    if (!reason.isEmpty()) {
        qCDebug(lcStore).noquote() << "not read:" << path << reason;
        if (problem)
            *problem = QStringLiteral("The settings file \"%1\" was not read: %2.")
                           .arg(QDir::toNativeSeparators(path), reason);
        return;
    }
    const QByteArray &bytes = *read;

    // The first Language and SentencesPerSearch elements under the root; a malformed document
    // gives nothing at all.
    const std::optional<QList<std::optional<QString>>> fields =
        readRootChildTexts(bytes, {QLatin1String("Language"), QLatin1String("SentencesPerSearch")});
    // A malformed document returns quietly here: no error text is requested, so `problem` stays
    // untouched.
    if (!fields)
        return;
    // A missing element reads as an empty string, which matches no word and so checks nothing.
    const QString language = fields->at(0).value_or(QString());
    const QString results = fields->at(1).value_or(QString());

    // The match is exact and case-sensitive, so "Default", "english" or an unknown word checks
    // nothing. setChecked never clears a mark, so earlier marks stay.
    for (Item item : kLanguageOrder) {
        if (language == OptionsMenu::settingsWord(item))
            menu.setChecked(item, true);
    }
    for (Item item : kResultsOrder) {
        if (results == OptionsMenu::settingsWord(item))
            menu.setChecked(item, true);
    }
}

void loadStartupOptions(OptionsMenu &menu, const QString &dataFolder, QString *problem)
{
    LoadSettings(menu, dataFolder, problem);
    // click runs only for an empty group, so a mark the file set is never replaced.
    if (!menu.anyResultsChecked())
        menu.click(Item::ResultsMaximum);
    if (!menu.anyLanguageChecked())
        menu.click(Item::English);
}

} // namespace velmora
