#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace velmora {

// The completion notice `frmSearchComplete`: a small translucent, topmost window without a
// taskbar entry that slides up from just below the bottom-right corner of the screen, stays for
// five seconds, slides down again and closes. A click slides it down at once. It says "Search
// Completed!..." or, for a run cut short, "Search Stopped!...", and it stops above any button it
// is told of rather than cover it.
class SearchCompleteNotice : public QWidget
{
    Q_OBJECT
public:
    enum class Phase { Closed, SlidingUp, Pausing, SlidingDown };

    explicit SearchCompleteNotice(QWidget *parent = nullptr);

    // Opens the notice with `text`; while it is open, only the text changes. `avoid` holds the
    // places (global coordinates) of buttons that the notice must not cover.
    void showNotice(const QString &text = QStringLiteral("Search Completed!..."),
                    const QList<QRect> &avoid = {});
    // Where the slide up stops: the top edge of a notice of `size` sliding up in steps of
    // `step` from just below `screen`, ending once its bottom edge is above the screen's (as
    // high as one step beyond its height), or higher where it would cover one of `avoid`: then
    // just above the highest button in its way (never above the screen).
    static int restingTop(const QRect &screen, const QSize &size, int step, const QList<QRect> &avoid);
    int restingTop() const { return m_restingTop; }
    QString text() const;
    Phase phase() const { return m_phase; }
    int hiddenTop() const { return m_hiddenTop; }

    // Lets tests run the slides without waiting for real time: the step interval (15 ms) and
    // the pause (5000 ms).
    void setIntervals(int stepMs, int pauseMs);

signals:
    void closedNotice();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void slideUp();
    void pauseOver();
    void slideDown();
    void startSlidingDown();
    QRect screenArea() const;

    QLabel *m_lblText;
    QTimer m_timer1; // slide up
    QTimer m_timer2; // pause
    QTimer m_timer3; // slide down
    int m_hiddenTop = 0;
    int m_restingTop = 0;
    Phase m_phase = Phase::Closed;
};

} // namespace velmora
