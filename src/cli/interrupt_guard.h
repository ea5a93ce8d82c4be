#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace velmora::cli {

// While it lives, the first SIGINT calls onInterrupt on the thread that created the guard (from
// its event loop, never inside the signal handler); a second SIGINT ends the process at once with
// status 130. The previous handling of SIGINT is restored when the guard goes. One guard at a time.
class InterruptGuard : public QObject
{
    Q_OBJECT
public:
    explicit InterruptGuard(std::function<void()> onInterrupt);
    ~InterruptGuard() override;

private:
    std::function<void()> m_onInterrupt;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace velmora::cli
