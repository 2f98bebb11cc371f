#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kovnel::test {

// A speech-dispatcher of the caller's own: the Turkish espeak-ng voice, its audio thrown away by
// libao's null driver (no sound server or sound card needed, and it reports the beginning and the
// end of every text like a real output), its socket and log in a temporary folder. While it runs,
// SPEECHD_ADDRESS points this process's speech clients at it.
class PrivateSpeechd {
public:
    PrivateSpeechd() = default;
    ~PrivateSpeechd();
    PrivateSpeechd(const PrivateSpeechd &) = delete;
    PrivateSpeechd &operator=(const PrivateSpeechd &) = delete;

    // Starts the server and waits for its socket. Empty when it runs; otherwise why it does not.
    QString start();
    // The server's log so far (level 4: it names every block of samples sent to the audio output).
    QString log() const;
    // Stops the server where it is (SIGSTOP): its socket stays open and nothing it is asked is
    // answered, as with a server that hangs. thaw() lets it go on.
    void freeze();
    void thaw();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_oldAddress;
    bool m_hadAddress = false;
    bool m_setAddress = false;
    bool m_frozen = false;
};

} // namespace kovnel::test
