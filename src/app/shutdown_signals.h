#pragma once
// ShutdownSignals: SIGTERM, SIGINT and SIGHUP (a logout, a service manager, Ctrl-C in the
// terminal, a closed terminal) become one Qt signal on the GUI thread, so that the program closes
// the way its Power button does: settings written, files finished. The handler only writes a
// byte to a pipe; a socket notifier reads it in the event loop.
//
// Threads: Install and the signal on the GUI thread; the handler runs on whichever thread the
// system picks and touches nothing but the pipe. Ownership: one object per process, made before
// the event loop runs and kept until it ends; it restores the previous handlers when destroyed.

#include <QObject>

class QSocketNotifier;

namespace tarnwell::app {

class ShutdownSignals : public QObject {
    Q_OBJECT

  public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    // False when the pipe could not be made (the signals then keep their default action).
    bool Installed() const { return m_notifier != nullptr; }

  signals:
    void shutdownRequested(int signalNumber);

  private:
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace tarnwell::app
