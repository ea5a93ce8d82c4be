#include "workspace/subtopic_match.h"

#include <QtTest>

using namespace velmora;

// Subtopics are read as ECMAScript patterns; the regular-expression engine underneath is PCRE2,
// which takes many patterns ECMAScript refuses. Those must behave as refused.
class TestSubtopicMatch : public QObject
{
    Q_OBJECT
private slots:
    void ecmaScriptSyntax_data();
    void ecmaScriptSyntax();
    void longPatternIsLinear();
};

void TestSubtopicMatch::ecmaScriptSyntax_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("accepted");

    // Plain ECMAScript, later editions included.
    QTest::newRow("literal") << "green tea" << true;
    QTest::newRow("dot and optional") << "colou?r." << true;
    QTest::newRow("escaped plus") << "salt\\+pepper" << true;
    QTest::newRow("lazy quantifiers") << "a*?b+?c??d{2,3}?" << true;
    QTest::newRow("brace quantifiers") << "a{2}b{1,}c{1,4}" << true;
    QTest::newRow("literal braces") << "a{b{,3}{x}" << true;
    QTest::newRow("non-capturing and lookahead") << "(?:a|b)(?=c)(?!d)" << true;
    QTest::newRow("lookbehind") << "(?<=t)art(?<!x)" << true;
    QTest::newRow("named group and reference") << "(?<word>ta)\\k<word>" << true;
    QTest::newRow("backreference") << "(a)\\1" << true;
    QTest::newRow("class with specials") << "[(?i)\\]+*]" << true;
    QTest::newRow("class shorthands") << "\\d\\w\\s\\b\\B\\D\\W\\S" << true;
    QTest::newRow("escaped parenthesis") << "\\(?i\\)" << true;
    QTest::newRow("escaped backslash then A") << "\\\\A" << true;
    QTest::newRow("quantified group") << "(ab)+c" << true;
    QTest::newRow("empty class closes at once") << "[]a" << true;

    // Inline options and comments.
    QTest::newRow("empty option group") << "(?)" << false;
    QTest::newRow("inline option") << "(?i)art" << false;
    QTest::newRow("inline option off") << "(?-i)art" << false;
    QTest::newRow("scoped option") << "(?i:art)" << false;
    QTest::newRow("comment") << "art(?#note)" << false;
    QTest::newRow("option group at the end") << "art(?" << false;
    // Atomic groups, possessive quantifiers, verbs.
    QTest::newRow("atomic group") << "(?>a+)b" << false;
    QTest::newRow("possessive star") << "a*+b" << false;
    QTest::newRow("possessive plus") << "a++b" << false;
    QTest::newRow("possessive optional") << "a?+b" << false;
    QTest::newRow("possessive brace") << "a{2}+b" << false;
    QTest::newRow("possessive on group") << "(ab)*+" << false;
    QTest::newRow("backtracking verb") << "(*FAIL)|a" << false;
    // Escapes only PCRE2 knows.
    QTest::newRow("\\A") << "\\Aart" << false;
    QTest::newRow("\\Z") << "art\\Z" << false;
    QTest::newRow("\\z") << "art\\z" << false;
    QTest::newRow("\\G") << "\\Gart" << false;
    QTest::newRow("\\K") << "st\\Kart" << false;
    QTest::newRow("\\h") << "a\\hb" << false;
    QTest::newRow("\\R") << "a\\Rb" << false;
    QTest::newRow("\\Q...\\E") << "\\Q(?)\\E" << false;
    QTest::newRow("\\h in a class") << "[\\h]" << false;
    QTest::newRow("trailing backslash") << "art\\" << false;
    // Conditionals, recursion, other group kinds.
    QTest::newRow("conditional") << "(a)?(?(1)b|c)" << false;
    QTest::newRow("recursion") << "a(?R)?b" << false;
    QTest::newRow("numbered call") << "(a)(?1)" << false;
    QTest::newRow("named call") << "(?<n>a)(?&n)" << false;
    QTest::newRow("Python-style group") << "(?P<n>a)" << false;
    QTest::newRow("quoted name group") << "(?'n'a)" << false;
    QTest::newRow("branch reset") << "(?|a|b)" << false;
    // "]" right after "[" ends the class in ECMAScript, so what follows is outside it.
    QTest::newRow("option after empty class") << "[](?i)]" << false;
}

void TestSubtopicMatch::ecmaScriptSyntax()
{
    QFETCH(QString, pattern);
    QFETCH(bool, accepted);
    QCOMPARE(isEcmaScriptPattern(pattern), accepted);
}

void TestSubtopicMatch::longPatternIsLinear()
{
    // Long runs of the characters the scan looks at twice ("{" digits, "(?<", "[") must not
    // make it quadratic. Timing is left to the benchmarks; this must simply finish at once.
    const QString braces = QString(200000, u'{') + QString(200000, u'1');
    QVERIFY(isEcmaScriptPattern(braces));
    QString groups;
    for (int i = 0; i < 50000; ++i)
        groups += QStringLiteral("(?<=a)[b]");
    QVERIFY(isEcmaScriptPattern(groups));
    QVERIFY(!isEcmaScriptPattern(groups + QStringLiteral("(?i)")));
}

QTEST_GUILESS_MAIN(TestSubtopicMatch)
#include "tst_subtopic_match.moc"
