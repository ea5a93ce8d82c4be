#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace velmora {

// The completion notice `frmSearchComplete`: a small translucent, topmost window without a
// taskbar entry that slides up from just below the bottom-right corner of the screen, stays for
// five seconds, slides down again and closes. A click slides it down at once.
class SearchCompleteNotice : public QWidget
{
    Q_OBJECT
public:
    enum class Phase { Closed, SlidingUp, Pausing, SlidingDown };

    explicit SearchCompleteNotice(QWidget *parent = nullptr);

    // Opens the notice; does nothing while it is open.
    void showNotice();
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
    Phase m_phase = Phase::Closed;
};

} // namespace velmora
