// The audio library as the program loads it: from the build tree here, and with a Turkish error
// where the reading starts when it cannot be loaded.
#include "app/core/app_error.h"
#include "app/features/ses/speech/audio_library.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/run_task.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

QString failureOf(QCoro::Task<> task)
{
    try {
        runTask(std::move(task));
    } catch (const SesMotoruHatasi &e) {
        return e.message();
    } catch (const std::exception &e) {
        return u"another exception: "_s + QString::fromUtf8(e.what());
    }
    return u"no failure"_s;
}

QCoro::Task<> openOutput(AudioOutputFactory factory)
{
    auto output = factory();
    co_await output->baslat();
}

QCoro::Task<> startService(SpeechServiceStarter starter)
{
    auto start = starter();
    auto service = co_await std::move(start);
}

} // namespace

TEST(AudioLibrary, WhenItCannotBeLoadedTheOutputAndTheServiceFailWithATurkishReason)
{
    struct Row {
        const char *what;
        QStringList places;
        QString reason;
    };
    const Row rows[] = {
        {"not found", {u"/nonexistent/libkovnel_ses_audio.so"_s}, u"libkovnel_ses_audio.so bulunamadı"_s},
        {"a library without the entry", {QString::fromUtf8(KOVNEL_WRONG_SPEECH_LIB)},
         u"libsherpa-onnx-c-api.so içinde kovnelAudioLibrary yok"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString prefix = u"Ses bileşeni yüklenemedi: "_s;
        for (const QString &failure :
             {failureOf(openOutput(qtSesCikisi(row.places))), failureOf(startService(desktopSpeechService(row.places)))}) {
            EXPECT_EQ(failure, prefix + row.reason);
        }
    }
}

TEST(AudioLibrary, TheProgramsOwnCopyLoadsAndItsFailuresArriveAsTheProgramsErrors)
{
    const AudioLibrary *library = runTask(loadAudioLibrary());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(runTask(loadAudioLibrary()), library) << "loaded once";

    // Without a sound server the output fails to open; either way no exception of an unknown kind
    // crosses from the library.
    auto output = qtSesCikisi()();
    try {
        runTask(output->baslat());
        runTask(output->durdur());
    } catch (const SesMotoruHatasi &e) {
        FAIL() << "not loaded: " << e.message().toStdString();
    } catch (const AppError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }

    // Stopped while the library loads (a place of its own is always looked up off the UI thread):
    // nothing is opened, and the stream is closed. The pool's only thread is held until the stop,
    // so the load cannot finish first (the library is mapped already, so it would be quick).
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore held;
    QSemaphore release;
    pool->start([&] {
        held.release();
        release.acquire();
    });
    held.acquire();
    auto stopped = qtSesCikisi({QString::fromUtf8(KOVNEL_AUDIO_LIB)})();
    auto opening = stopped->baslat();
    runTask(stopped->durdur());
    release.release();
    runTask(std::move(opening));
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(stopped->calinanMs(), 0);
    const float sample = 0.5f;
    EXPECT_THROW(stopped->ekle(std::span<const float>(&sample, 1)), AppError);
}
