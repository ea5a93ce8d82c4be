/*
 * Checks that our RTF survives LibreOffice in both directions. First, RTF from plainTextToRtf is
 * converted by soffice to UTF-8 text and compared with the source. Then UTF-8 text that soffice
 * converts to RTF must read back through rtfToPlainText as the original. initTestCase must find
 * soffice and a valid temporary folder before either test runs. convert uses that folder both as
 * the LibreOffice profile and as the output directory, so each result lands beside its input under
 * the same base name. The sample mixes CRLF breaks, a tab, the RTF specials {, } and \, non-Latin
 * scripts and a character outside the basic plane.
 */
#include "store/rtf.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

// The RTF the project file stores must open in a word processor, and the RTF a word processor
// writes must read back. Runs LibreOffice headless where it is installed.
class TestRtfWordProcessor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wordProcessorReadsOurRtf();
    void weReadWordProcessorRtf();

private:
    // Runs one soffice conversion. It succeeds only if the process ends normally with exit code 0
    // within 120 s. Extra arguments go before --convert-to.
    bool convert(const QString &input, const QString &format, const QStringList &extra = {});
    QString m_office;
    QTemporaryDir m_dir;
    // Kept with CRLF breaks: rtfToPlainText must give these back exactly, while the text export is
    // compared only after CRLF become LF.
    const QString m_text =
        QStringLiteral("(Words 12 )\r\n\r\nIntroduction\r\n\r\nCafé costs € 5 {x} \\ back. "
                       "Ωμέγα 中文 😀\r\n\ttabbed\r\n\r\nEnd");
};

void TestRtfWordProcessor::initTestCase()
{
    m_office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_office.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    QVERIFY(m_dir.isValid());
}

bool TestRtfWordProcessor::convert(const QString &input, const QString &format, const QStringList &extra)
{
    QProcess p;
    // Points LibreOffice at a fresh profile inside the temporary folder rather than the user's
    // own.
    QStringList args{QStringLiteral("-env:UserInstallation=file://") +
                         m_dir.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless")};
    args += extra;
    args += {QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), m_dir.path(), input};
    p.start(m_office, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestRtfWordProcessor::wordProcessorReadsOurRtf()
{
    const QString rtfPath = m_dir.filePath(QStringLiteral("ours.rtf"));
    QFile rtf(rtfPath);
    QVERIFY(rtf.open(QIODevice::WriteOnly));
    // The RTF is written through Latin-1 byte for byte, so for the round trip to pass, every
    // character beyond Latin-1 must already be carried as an RTF escape.
    rtf.write(plainTextToRtf(m_text).toLatin1());
    rtf.close();
    // The output is named after the input, so ours.rtf becomes ours.txt in the same folder.
    QVERIFY(convert(rtfPath, QStringLiteral("txt:Text (encoded):UTF8")));
    QFile txt(m_dir.filePath(QStringLiteral("ours.txt")));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(txt.readAll());
    // Drops a byte order mark if the export wrote one.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString expected = m_text;
    expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Trimmed because the export may add or drop line breaks at either end.
    QCOMPARE(text.trimmed(), expected.trimmed());
}

void TestRtfWordProcessor::weReadWordProcessorRtf()
{
    const QString txtPath = m_dir.filePath(QStringLiteral("theirs.txt"));
    QFile txt(txtPath);
    QVERIFY(txt.open(QIODevice::WriteOnly));
    QString lf = m_text;
    lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txt.write(lf.toUtf8());
    txt.close();
    QVERIFY(convert(txtPath, QStringLiteral("rtf"), {QStringLiteral("--infilter=Text (encoded):UTF8")}));
    QFile rtf(m_dir.filePath(QStringLiteral("theirs.rtf")));
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so the RTF parser sees the file unchanged.
    QCOMPARE(rtfToPlainText(QString::fromLatin1(rtf.readAll())), m_text);
}

QTEST_GUILESS_MAIN(TestRtfWordProcessor)
#include "tst_rtf_word_processor.moc"
