// An image button's own pictures: which one shows as the pointer comes and goes, and which one a
// locked button fades.

#include "image_button.h"
#include "pictures.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace velmora;

class TestImageButton : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void hoverAndRestore_data();
    void hoverAndRestore();
    void lockedButtonFades_data();
    void lockedButtonFades();
    void focusRingStandsOutOnEveryPicture();

private:
    // Holds the three test pictures. setImagesFolder points the button code at this folder for the
    // whole run.
    QTemporaryDir m_images;
};

void TestImageButton::initTestCase()
{
    // Three flat pictures, each its own colour, so a pixel says which one is drawn and how.
    const std::pair<const char *, QColor> pictures[] = {
        {"normal.gif", Qt::blue}, {"hover.gif", Qt::red}, {"locked.gif", Qt::black}};
    for (const auto &[name, colour] : pictures) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        // The files hold PNG data despite their .gif names.
        QVERIFY(image.save(m_images.filePath(QString::fromLatin1(name)), "PNG"));
    }
    setImagesFolder(m_images.path());
}

void TestImageButton::cleanupTestCase()
{
    // Clears the folder so nothing after this run sees the test pictures.
    setImagesFolder(QString());
}

// Steps: h = pointer over (showHover), r = pointer gone (restoreNormal), f = forgetHover,
// o = someone else puts up "other.gif".
void TestImageButton::hoverAndRestore_data()
{
    QTest::addColumn<QString>("hover");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("hoverShowing");

    // Only showPicture of the normal picture has run, so it is up and no hover shows.
    QTest::newRow("untouched") << "hover.gif"
                               << ""
                               << "normal.gif" << false;
    QTest::newRow("pointer over") << "hover.gif"
                                  << "h"
                                  << "hover.gif" << true;
    QTest::newRow("over twice") << "hover.gif"
                                << "hh"
                                << "hover.gif" << true;
    QTest::newRow("over and gone") << "hover.gif"
                                   << "hr"
                                   << "normal.gif" << false;
    // A restore without a hover first leaves another picture alone (the research run's own).
    QTest::newRow("restore keeps a picture put up by others") << "hover.gif"
                                                              << "or"
                                                              << "other.gif" << false;
    // After forgetHover, restoreNormal no longer takes the hover picture down.
    QTest::newRow("forgotten hover is not restored") << "hover.gif"
                                                     << "hfr"
                                                     << "hover.gif" << false;
    // The hover picture shows even while another picture is up.
    QTest::newRow("hover over another picture") << "hover.gif"
                                                << "oh"
                                                << "hover.gif" << true;
    // With an empty hover name, showHover leaves the normal picture up.
    QTest::newRow("no hover picture") << ""
                                      << "h"
                                      << "normal.gif" << false;
}

void TestImageButton::hoverAndRestore()
{
    QFETCH(QString, hover);
    QFETCH(QString, steps);
    QFETCH(QString, picture);
    QFETCH(bool, hoverShowing);

    ImageButton button(QStringLiteral("b"), QStringLiteral("B"), true, nullptr);
    button.setPictures(QStringLiteral("normal.gif"), hover);
    // Every row starts from the normal picture.
    button.showPicture(button.normalPicture());
    for (QChar step : steps) {
        // Rows use only h, r, f and o; any other letter falls through the switch and does nothing.
        switch (step.toLatin1()) {
        case 'h':
            button.showHover();
            break;
        case 'r':
            button.restoreNormal();
            break;
        case 'f':
            button.forgetHover();
            break;
        case 'o':
            button.showPicture(QStringLiteral("other.gif"));
            break;
        }
    }
    QCOMPARE(button.picture(), picture);
    QCOMPARE(button.isHoverShowing(), hoverShowing);
}

void TestImageButton::lockedButtonFades_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("fadesWhenDisabled");
    QTest::addColumn<bool>("faded");

    QTest::newRow("normal picture fades") << "normal.gif" << true << true;
    QTest::newRow("the locked picture does not") << "locked.gif" << true << false;
    QTest::newRow("a button that keeps its look") << "normal.gif" << false << false;
}

void TestImageButton::lockedButtonFades()
{
    QFETCH(QString, shown);
    QFETCH(bool, fadesWhenDisabled);
    QFETCH(bool, faded);

    ImageButton button(QStringLiteral("b"), QStringLiteral("B"), false, nullptr);
    button.setPictures(QStringLiteral("normal.gif"), QStringLiteral("hover.gif"),
                       QStringLiteral("locked.gif"));
    button.setFadesWhenDisabled(fadesWhenDisabled);
    button.showPicture(shown);
    button.resize(8, 8);
    // Centre pixel of the 8×8 grab. Because the pictures are flat, any change in it means a fade.
    const QColor full = button.grab().toImage().pixelColor(4, 4);
    button.setEnabled(false);
    const QColor locked = button.grab().toImage().pixelColor(4, 4);
    // Fading counts as any colour change after disabling. The locked picture, and a button set not
    // to fade, draw the same either way.
    QCOMPARE(locked != full, faded);
}

void TestImageButton::focusRingStandsOutOnEveryPicture()
{
    // Every picture of a button that takes the focus, normal and under the pointer: the ring's
    // colour against the picture's pixels under the ring. A few pixels may be a glyph or a rounded
    // corner; the ring as a whole must stand out at 3:1 or more.
    const QDir images(QStringLiteral(VELMORA_TESTS_DIR "/../images"));
    // Files whose names hold any of these parts, or an @, are left out of the check.
    static const QStringList decorations = {
        "background",         "btn_bg_",  "full_sentence", "notice_bg",
        "sentences_on_topic", "sw_logo",  "title_",        "topics_for_article",
        "used_marker",        "viewText", "_disable"};
    int checked = 0;
    for (const QString &file : images.entryList({QStringLiteral("*.gif")}, QDir::Files)) {
        if (file.contains(u'@') || std::any_of(decorations.cbegin(), decorations.cend(),
                                               [&](const QString &d) { return file.contains(d); }))
            continue;
        const QImage picture = QImage(images.filePath(file)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!picture.isNull(), qPrintable(file));
        const QColor ring = ImageButton::focusRingColour(picture);
        const QList<QPoint> band = ImageButton::focusRingPixels(picture.size());
        const int pixels = int(band.size());
        const int clear = int(std::count_if(band.cbegin(), band.cend(), [&](const QPoint &p) {
            return ImageButton::contrastRatio(ring, picture.pixelColor(p)) >= 3.0;
        }));
        // Integer 85 percent: with 30 ring pixels, 30 * 85 / 100 = 25 must reach 3:1 contrast.
        QVERIFY2(clear >= pixels * 85 / 100,
                 qPrintable(
                     QStringLiteral("%1: %2 of %3 ring pixels stand out").arg(file).arg(clear).arg(pixels)));
        ++checked;
    }
    // An empty or missing folder fails rather than passing with nothing checked.
    QVERIFY2(checked > 0, "no button pictures found");
}

QTEST_MAIN(TestImageButton)
#include "tst_image_button.moc"
