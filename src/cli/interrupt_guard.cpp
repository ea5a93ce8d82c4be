/*
 * Turns SIGINT into a call on the creating thread through a self-pipe: the handler writes one
 * byte, and a QSocketNotifier on the read end wakes the event loop, which drains the pipe and
 * calls the callback.
 */
#include "cli/interrupt_guard.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velmora::cli {

namespace {

// The self-pipe: the handler only writes a byte; the event loop reads it.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_interrupts = 0;
struct sigaction g_previous;

void onSigint(int)
{
    // _exit rather than exit, since only async-signal-safe calls may run inside a handler.
    if (g_interrupts != 0)
        _exit(130);
    g_interrupts = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
}

} // namespace

InterruptGuard::InterruptGuard(std::function<void()> onInterrupt) : m_onInterrupt(std::move(onInterrupt))
{
    // If the pipe cannot be made the guard does nothing, SIGINT keeps its handling, and the
    // destructor sees -1 and returns.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_interrupts = 0;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_onInterrupt)
            m_onInterrupt();
    });
    struct sigaction action = {};
    action.sa_handler = onSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previous);
}

InterruptGuard::~InterruptGuard()
{
    if (g_pipe[0] < 0)
        return;
    sigaction(SIGINT, &g_previous, nullptr);
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

} // namespace velmora::cli
