/*
 * Runs the notice as a three-phase slide driven by timers. showNotice places the window at the
 * screen's bottom-right, just below the edge, and starts m_timer1. slideUp moves it up one kStep
 * per tick until it reaches restingTop, then m_timer2 holds it for the pause. pauseOver hands over
 * to m_timer3, and slideDown moves it down until it is out of sight, then hides it and emits
 * closedNotice. m_phase records where it is, so that a repeated showNotice only changes the text
 * and a click anywhere on it starts the slide down early.
 */
#include "search_complete_notice.h"

#include "pictures.h"
#include "twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace velmora {

namespace {

// The slides move the notice 60 twips (4 pixels) every 15 milliseconds: 25 steps, about 0.4
// seconds each way, slow enough to be seen as a slide rather than a jump. It ends where steps of
// 30 twips end, its bottom edge 30 twips above the bottom of the screen.
const int kStep = twips(60);
// Both slide timers use this interval; setIntervals can replace it, for example in tests.
constexpr int kStepIntervalMs = 15;

} // namespace

SearchCompleteNotice::SearchCompleteNotice(QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // Qt::Tool keeps the window out of the taskbar. WA_ShowWithoutActivating and
    // WindowDoesNotAcceptFocus keep it from taking focus from the main window.
    setObjectName(QStringLiteral("frmSearchComplete"));
    setWindowTitle(QStringLiteral("Search Complete"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(twips(4320), twips(1470));
    // An opacity of 180/255, about 0.71.
    setWindowOpacity(180.0 / 255.0);

    m_lblText = new QLabel(QStringLiteral("Search Completed!..."), this);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(12);
    font.setBold(true);
    m_lblText->setFont(font);
    m_lblText->setAlignment(Qt::AlignCenter);
    m_lblText->setFrameShape(QFrame::Box);
    m_lblText->setFrameShadow(QFrame::Plain);
    m_lblText->setLineWidth(1);
    m_lblText->setGeometry(twipsRect(720, 360, 2895, 375));
    // The label covers the middle of the notice and takes its own mouse presses. The filter makes
    // a click on the label slide the notice down too.
    m_lblText->installEventFilter(this);

    m_timer1.setInterval(kStepIntervalMs);
    m_timer2.setInterval(5000);
    m_timer3.setInterval(kStepIntervalMs);
    // The pause timer repeats, but pauseOver stops it on its first timeout, so the pause runs only
    // once.
    m_timer2.setSingleShot(false);
    connect(&m_timer1, &QTimer::timeout, this, &SearchCompleteNotice::slideUp);
    connect(&m_timer2, &QTimer::timeout, this, &SearchCompleteNotice::pauseOver);
    connect(&m_timer3, &QTimer::timeout, this, &SearchCompleteNotice::slideDown);
}

void SearchCompleteNotice::setIntervals(int stepMs, int pauseMs)
{
    m_timer1.setInterval(stepMs);
    m_timer3.setInterval(stepMs);
    m_timer2.setInterval(pauseMs);
}

QRect SearchCompleteNotice::screenArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024 by 768 area at the origin is assumed.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QString SearchCompleteNotice::text() const
{
    return m_lblText->text();
}

// With a 98-pixel height, step 4 and a screen from 0 to 768, hiddenTop is 768. The starting top is
// 768 − (98/4 + 1)·4 = 668, which leaves the bottom edge 2 pixels above the screen's. A button at
// y 700 overlapping that spot gives 700 − 98 − 4 = 598. The next pass checks the notice at 598
// against every button again, and it stops once no button moves it.
int SearchCompleteNotice::restingTop(const QRect &screen, const QSize &size, int step,
                                     const QList<QRect> &avoid)
{
    const int hiddenTop = screen.top() + screen.height();
    const int left = screen.left() + screen.width() - size.width();
    step = qMax(1, step);
    int top = hiddenTop - (size.height() / step + 1) * step;
    // Each pass lifts the notice above a button in its way; a lifted notice can only meet
    // buttons higher up, so this ends after at most one pass per button.
    for (qsizetype pass = 0; pass <= avoid.size(); ++pass) {
        const QRect notice(left, top, size.width(), size.height());
        int highest = top;
        for (const QRect &button : avoid) {
            if (button.intersects(notice))
                highest = qMin(highest, button.top() - size.height() - step);
        }
        if (highest == top)
            break;
        top = highest;
    }
    // A notice pushed above the screen by tall buttons is clamped to the screen's top edge.
    return qMax(screen.top(), top);
}

void SearchCompleteNotice::showNotice(const QString &text, const QList<QRect> &avoid)
{
    m_lblText->setText(text);
    // An open notice only takes the new text; its position and timers keep running.
    if (m_phase != Phase::Closed)
        return;
    const QRect area = screenArea();
    m_hiddenTop = area.top() + area.height();
    m_restingTop = restingTop(area, size(), kStep, avoid);
    // It starts right-aligned and just below the screen, so the first slide steps bring it into
    // view.
    move(area.left() + area.width() - width(), m_hiddenTop);
    m_phase = Phase::SlidingUp;
    show();
    raise();
    m_timer1.start();
}

void SearchCompleteNotice::slideUp()
{
    // The clamp makes the last step land exactly on m_restingTop, even when the distance is not a
    // whole number of steps.
    move(x(), qMax(m_restingTop, y() - kStep));
    if (y() <= m_restingTop) {
        m_timer1.stop();
        m_phase = Phase::Pausing;
        m_timer2.start();
    }
}

void SearchCompleteNotice::pauseOver()
{
    m_timer2.stop();
    m_phase = Phase::SlidingDown;
    m_timer3.start();
}

void SearchCompleteNotice::slideDown()
{
    // There is no clamp here: the notice may end up to one step below hiddenTop, but it is hidden
    // at once.
    move(x(), y() + kStep);
    if (y() >= m_hiddenTop) {
        m_timer3.stop();
        m_phase = Phase::Closed;
        hide();
        emit closedNotice();
    }
}

// Works from SlidingUp or Pausing, and reverses from wherever the notice is. In SlidingDown it
// just restarts m_timer3. It does nothing once the notice is closed.
void SearchCompleteNotice::startSlidingDown()
{
    if (m_phase == Phase::Closed)
        return;
    m_timer1.stop();
    m_timer2.stop();
    m_phase = Phase::SlidingDown;
    m_timer3.start();
}

void SearchCompleteNotice::mousePressEvent(QMouseEvent *)
{
    startSlidingDown();
}

bool SearchCompleteNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lblText && event->type() == QEvent::MouseButtonPress)
        startSlidingDown();
    return QWidget::eventFilter(watched, event);
}

void SearchCompleteNotice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Stay above every other window, without moving.
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    raise();
}

void SearchCompleteNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The background is read from disk on every paint. If it is missing, the white fill shows.
    const QPixmap background = loadPicture(QStringLiteral("notice_bg.gif"), devicePixelRatioF());
    if (!background.isNull())
        painter.drawPixmap(rect(), background);
}

} // namespace velmora
