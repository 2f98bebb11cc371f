#include "app/core/app_error.h"
#include "app/core/on_demand_library.h"
#include "app/features/ses/speech/audio_library.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

QStringList programAudioLibraryPlaces()
{
    return onDemandLibraryPlaces(u"libkovnel_ses_audio.so"_s, QString::fromUtf8(KOVNEL_AUDIO_LIBRARY_PATH),
                                 QString::fromUtf8(KOVNEL_BUILD_TREE));
}

struct FoundAudioLibrary {
    const AudioLibrary *library = nullptr;
    QString error;
};

// Maps the library and with it the audio stack (tens of milliseconds); touches no widget.
FoundAudioLibrary findAudioLibrary(const QStringList &places)
{
    const OnDemandSymbol entry = loadOnDemandSymbol(places, kAudioLibraryEntry);
    if (!entry.address)
        return {nullptr, entry.error};
    return {reinterpret_cast<AudioLibraryEntry>(entry.address)(), {}};
}

// The program's own copy once loaded. UI thread only.
const AudioLibrary *&programAudioLibrary()
{
    static const AudioLibrary *library = nullptr;
    return library;
}

// An output that loads the library when it is opened, so that asking for the factory costs
// nothing and the first reading pays for the audio stack off the UI thread.
class LoadingAudioOutput final : public AudioOutput {
public:
    explicit LoadingAudioOutput(QStringList places) : m_places(std::move(places)) {}

    QCoro::Task<> baslat() override
    {
        const AudioLibrary *library = co_await loadAudioLibrary(m_places);
        // Stopped while the library loaded: the device is not opened at all.
        if (m_stopped)
            co_return;
        m_output.reset(library->makeOutput());
        auto output = m_output;
        co_await output->baslat();
    }
    void ekle(std::span<const float> ornekler) override
    {
        if (!m_output)
            throw AppError(u"Ses akışı kapalı"_s);
        m_output->ekle(ornekler);
    }
    qint64 calinanMs() const override { return m_output ? m_output->calinanMs() : 0; }
    void veriBitti() override
    {
        if (m_output)
            m_output->veriBitti();
    }
    QCoro::Task<> sonunuBekle() override
    {
        auto output = m_output;
        if (output)
            co_await output->sonunuBekle();
    }
    QCoro::Task<> durdur() override
    {
        m_stopped = true;
        auto output = m_output;
        if (output)
            co_await output->durdur();
    }

private:
    QStringList m_places;
    std::shared_ptr<AudioOutput> m_output;
    bool m_stopped = false;
};

QCoro::Task<std::shared_ptr<SpeechService>> startLoadedService(QStringList places)
{
    const AudioLibrary *library = co_await loadAudioLibrary(std::move(places));
    auto start = library->startDesktopSpeech();
    co_return co_await std::move(start);
}

} // namespace

QCoro::Task<const AudioLibrary *> loadAudioLibrary(QStringList places)
{
    const bool own = places.isEmpty();
    if (own && programAudioLibrary())
        co_return programAudioLibrary();
    if (own)
        places = programAudioLibraryPlaces();
    QFuture<FoundAudioLibrary> loading = QtConcurrent::run(findAudioLibrary, places);
    const FoundAudioLibrary found = co_await loading;
    if (!found.library)
        throw SesMotoruHatasi(u"Ses bileşeni yüklenemedi: "_s + found.error);
    if (own)
        programAudioLibrary() = found.library;
    co_return found.library;
}

AudioOutputFactory qtSesCikisi(QStringList places)
{
    return [places] { return std::make_shared<LoadingAudioOutput>(places); };
}

SpeechServiceStarter desktopSpeechService(QStringList places)
{
    return [places] { return startLoadedService(places); };
}

} // namespace kovnel
