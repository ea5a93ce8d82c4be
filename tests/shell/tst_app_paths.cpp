/*
 * Checks how a named data folder is found from a program folder. An installed share/velmora folder
 * under the prefix above the program wins, then a folder beside the program, and otherwise a fixed
 * place in the source or build tree. Each data row builds folders under a temporary prefix, passes
 * prefix/bin as the program folder and compares the returned path. The last test asks the real
 * running test program, which runs from the build tree.
 */
#include "shell/app_paths.h"
#include "velmora_config.h"

#include <QtTest>

using namespace velmora;

class TestAppPaths : public QObject
{
    Q_OBJECT
private slots:
    void installedDataFolder_data();
    void installedDataFolder();
    void runningProgramFindsBuildTreeData();
};

void TestAppPaths::installedDataFolder_data()
{
    // Each entry is made with mkpath relative to the prefix, so a row listing bin/help also
    // creates bin.
    QTest::addColumn<QStringList>("folders"); // made under a temporary prefix
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // relative to the prefix, or absolute for the build's copy

    // The fallbacks are fixed per name: corpus comes from the source tree's data folder, images
    // from the source tree itself and help from the build folder.
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR);
    QTest::newRow("installed share folder") << QStringList{"bin", "share/velmora/corpus"} << "corpus"
                                            << "share/velmora/corpus";
    QTest::newRow("share folder wins over a folder beside the program")
        << QStringList{"bin/images", "share/velmora/images"} << "images"
        << "share/velmora/images";
    QTest::newRow("folder beside the program") << QStringList{"bin/help"} << "help"
                                               << "bin/help";
    QTest::newRow("another program's share folder is not ours")
        << QStringList{"bin", "share/other/corpus"} << "corpus" << source + "/data/corpus";
    QTest::newRow("images from the source tree") << QStringList{"bin"} << "images" << source + "/images";
    QTest::newRow("manual from the build folder")
        << QStringList{"bin"} << "help" << QStringLiteral(VELMORA_BUILD_DIR "/help");
}

void TestAppPaths::installedDataFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    for (const QString &folder : folders)
        QVERIFY(QDir(prefix.path()).mkpath(folder));
    // Absolute expectations come from the configured build folders and are cleaned before
    // comparing. Relative ones are joined to the prefix, so share/velmora/corpus becomes
    // <prefix>/share/velmora/corpus.
    const QString wanted =
        QDir::isAbsolutePath(expected) ? QDir::cleanPath(expected) : QDir(prefix.path()).filePath(expected);
    QCOMPARE(installedDataFolderFrom(prefix.path() + QStringLiteral("/bin"), name), wanted);
}

void TestAppPaths::runningProgramFindsBuildTreeData()
{
    // A program run from the build folder reads the demo pages and pictures of the source tree.
    QVERIFY(QFileInfo::exists(velmora::installedDataFolder(QStringLiteral("corpus"))));
    QVERIFY(
        QFileInfo(velmora::installedDataFolder(QStringLiteral("images")) + QStringLiteral("/background.gif"))
            .isFile());
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_app_paths.moc"
