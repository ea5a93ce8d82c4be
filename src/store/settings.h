#pragma once

#include "workspace/options.h"

#include <QString>

namespace velmora {

// The check marks of the two option submenus (Language, Number Of Results) as plain state. After
// start-up exactly one item of each group is checked, and click() keeps it so.
class OptionsMenu
{
public:
    enum class Item {
        English,
        Spanish,
        German,
        French,
        Italian,
        Portuguese,
        Dutch,
        Indonesian,
        Finnish,
        Norwegian,
        Results50,      // caption " 50"
        Results100,     // caption " 100"
        ResultsMaximum, // caption " Maximum"
    };
    static constexpr int kItemCount = 13;

    bool isChecked(Item item) const { return m_checked[index(item)]; }
    // Sets one check mark without touching the others (what reading the settings file does).
    void setChecked(Item item, bool checked) { m_checked[index(item)] = checked; }

    // A click on an item: checks it (it stays checked when it already was) and unchecks every
    // other item of its group.
    void click(Item item);

    bool anyLanguageChecked() const;
    bool anyResultsChecked() const;

    // The limit of the research run: 100 when " 100" is checked, else 50 when " 50" is checked,
    // else kMaximumSentences.
    int resultLimit() const;
    // The checked language; English when none is.
    HeadingLanguage language() const;
    Options options() const { return Options{language(), resultLimit()}; }

    static bool isLanguage(Item item) { return index(item) < index(Item::Results50); }
    // The word of an item in Settings.xml ("English", ..., "50", "100", "Maximum").
    static QString settingsWord(Item item);
    // The menu caption (" English", ..., " 50", " 100", " Maximum").
    static QString caption(Item item) { return QLatin1Char(' ') + settingsWord(item); }

private:
    static constexpr int index(Item item) { return static_cast<int>(item); }
    bool m_checked[kItemCount] = {};
};

// The settings file's path in the given data folder.
QString settingsFilePath(const QString &dataFolder);

// The bytes SaveSettings writes: <?xml version="1.0"?>, root VLM with Language and
// SentencesPerSearch ("Default" for a group with nothing checked).
QByteArray settingsFileBytes(const OptionsMenu &menu);

// Writes Settings.xml into `dataFolder` atomically. A failure never throws or ends anything:
// it returns false with a reason in `errorMessage`.
bool SaveSettings(const OptionsMenu &menu, const QString &dataFolder, QString *errorMessage = nullptr);

// Reads Settings.xml from `dataFolder` and checks the items it names; never unchecks. A missing,
// unreadable or malformed file, or an unknown word, checks nothing. A file that is refused
// before it is parsed (larger than 1 MB, a document type declaration, an element with many
// attributes) or cannot be read puts one line saying why into `problem`.
void LoadSettings(OptionsMenu &menu, const QString &dataFolder, QString *problem = nullptr);

// Start-up: LoadSettings, then English and Maximum for each group the file left unchecked, so
// the choice saved at the last close wins.
void loadStartupOptions(OptionsMenu &menu, const QString &dataFolder, QString *problem = nullptr);

} // namespace velmora
