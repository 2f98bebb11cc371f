#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;
class QWidget;

namespace kovnel {

// One program per profile, as desktop programs keep it: two copies on one profile would each
// replay the same outbox and send the lawyer's changes twice. The first start holds a lock file
// in the profile's data folder for its whole life and listens on a local socket named after that
// folder; a later start asks it to bring its window forward and ends. The kernel drops the lock
// with the process, so a killed first start leaves nothing that keeps the next one out (a socket
// file it left is replaced by whoever holds the lock).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,      // this process owns the profile
        HandedOver, // another process owns it and brought its window forward
        NoAnswer,   // another process owns it but did not answer in time
    };

    // dataFolder: the profile's data folder (the lock file goes there); runtimeFolder: where the
    // socket goes (the user's runtime folder; empty: the temporary folder).
    SingleInstance(QString dataFolder, QString runtimeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most `patience`: a first start that is still on its way to its event loop
    // answers once the loop runs.
    Outcome claim(std::chrono::milliseconds patience = std::chrono::seconds(8));

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

    // What a second start says, on the console and in a message box, when the first one does
    // not answer.
    static QString noAnswerMessage();

    // Out of the minimised state, raised and asked to be the active window.
    static void bringForward(QWidget &window);

Q_SIGNALS:
    // A later start asked for the window; its answer goes out once the slots have run.
    void activationRequested();

private:
    bool tryLock();
    void listen();
    bool askFirst(std::chrono::milliseconds wait) const;

    QString m_lockPath;
    QString m_socketPath;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace kovnel
