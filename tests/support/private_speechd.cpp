/*
 * Runs a speech-dispatcher whose configuration, home, socket and log all lie in one temporary
 * folder. start() writes the files, launches the server, waits for its socket and only then
 * changes SPEECHD_ADDRESS, so a failed start leaves this process's environment as it was. The
 * destructor undoes this in turn: it wakes a frozen server, restores the variable and ends the
 * process.
 */
#include "tests/support/private_speechd.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <sys/types.h>

namespace kovnel::test {

using namespace Qt::StringLiterals;

namespace {

// A short write counts as failure, as does a file that can't be opened.
bool write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

QString PrivateSpeechd::start()
{
    const QString exe = QStandardPaths::findExecutable(u"speech-dispatcher"_s);
    if (exe.isEmpty())
        return u"speech-dispatcher is not installed"_s;
    if (!m_dir.isValid())
        return u"no temporary folder"_s;
    const QString root = m_dir.path();
    const QString conf = root + u"/conf"_s;
    const QString home = root + u"/home"_s;
    const QString run = root + u"/run"_s;
    QDir().mkpath(conf + u"/modules"_s);
    QDir().mkpath(home);
    QDir().mkpath(run);
    // The XDG rules want a runtime directory that only its owner can enter.
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const bool written =
        write(conf + u"/speechd.conf"_s, "AudioOutputMethod \"libao\"\n"
                                         "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                         "DefaultModule espeak-ng\n"
                                         "DefaultLanguage \"tr\"\n") &&
        write(conf + u"/modules/espeak-ng.conf"_s, "") && write(home + u"/.libao"_s, "default_driver=null\n");
    if (!written)
        return u"could not write the configuration"_s;

    const QString socket = root + u"/speechd.sock"_s;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libao looks for .libao in the home folder, so this is what makes the null driver take
    // effect. The changes go to the child's environment only.
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_RUNTIME_DIR"_s, run);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    env.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    m_server.setProcessEnvironment(env);
    // It also logs to its standard error; the log file is what the caller reads.
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // --run-single keeps the server in the foreground, so m_server's process id is the server's
    // own, which freeze() and the destructor rely on.
    m_server.start(exe, {u"--run-single"_s, u"--config-dir"_s, conf, u"--socket-path"_s, socket, u"--timeout"_s,
                         u"0"_s, u"--log-dir"_s, root, u"--log-level"_s, u"4"_s});
    if (!m_server.waitForStarted(10000))
        return u"speech-dispatcher did not start: "_s + m_server.errorString();

    // The socket appears once the configuration and the output module are loaded.
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(socket)) {
        if (m_server.state() != QProcess::Running)
            return u"speech-dispatcher ended at start, exit code "_s + QString::number(m_server.exitCode());
        if (waited.elapsed() > 20000)
            return u"speech-dispatcher opened no socket"_s;
        // Serves as the pause between checks and also lets QProcess notice an exit; no event loop
        // runs here to update state() otherwise.
        m_server.waitForFinished(20);
    }
    // Remembers whether the variable existed at all, so the destructor knows whether to put a
    // value back or unset it.
    m_hadAddress = qEnvironmentVariableIsSet("SPEECHD_ADDRESS");
    m_oldAddress = qgetenv("SPEECHD_ADDRESS");
    qputenv("SPEECHD_ADDRESS", (u"unix_socket:"_s + socket).toUtf8());
    m_setAddress = true;
    return {};
}

QString PrivateSpeechd::log() const
{
    QFile f(m_dir.path() + u"/speech-dispatcher.log"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void PrivateSpeechd::freeze()
{
    // The state check matters: processId() is 0 when nothing runs, and kill() with 0 would stop
    // the test's whole process group.
    if (m_server.state() == QProcess::Running && ::kill(pid_t(m_server.processId()), SIGSTOP) == 0)
        m_frozen = true;
}

void PrivateSpeechd::thaw()
{
    if (m_frozen && ::kill(pid_t(m_server.processId()), SIGCONT) == 0)
        m_frozen = false;
}

PrivateSpeechd::~PrivateSpeechd()
{
    // Must come first: a stopped process doesn't act on SIGTERM until it is continued, so
    // terminate() below would wait out its 5 s.
    thaw();
    if (m_setAddress && m_hadAddress)
        qputenv("SPEECHD_ADDRESS", m_oldAddress);
    else if (m_setAddress)
        qunsetenv("SPEECHD_ADDRESS");
    if (m_server.state() != QProcess::NotRunning) {
        // Asks politely first and forces the end after 5 s, so the server is gone before its
        // temporary folder is deleted.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

} // namespace kovnel::test
