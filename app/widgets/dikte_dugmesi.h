#pragma once

#include "app/core/provider.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace kovnel {

// The platform's speech recogniser as the dictation button uses it.
class SpeechRecognizer {
public:
    struct Result {
        QString words; // the first alternative's text; empty when there is none
        bool final = false;
    };
    struct ListenOptions {
        QString localeId;
        bool partialResults = true;
        bool dictationMode = true;
        bool onDeviceOnly = false;
        bool autoPunctuation = false;
        bool haptics = false;
        std::optional<int> sampleRate;                  // none: the recogniser's default
        std::optional<std::chrono::milliseconds> pauseFor;  // none: no limit
        std::optional<std::chrono::milliseconds> listenFor; // none: no limit
    };

    virtual ~SpeechRecognizer() = default;
    // Whether recognition can be used. The handlers get errors (a message) and status changes
    // ("listening", "done", "notListening", ...) from now on.
    virtual QCoro::Task<bool> initialize(std::function<void(QString)> onError,
                                         std::function<void(QString)> onStatus) = 0;
    // The locale ids offered; throws when they cannot be listed.
    virtual QCoro::Task<QStringList> locales() = 0;
    virtual void listen(ListenOptions options, std::function<void(Result)> onResult) = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual void cancel() = 0;
};

// No offline Turkish recogniser exists on this platform: it reports recognition unavailable.
class UnavailableSpeechRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<bool> initialize(std::function<void(QString)>, std::function<void(QString)>) override;
    QCoro::Task<QStringList> locales() override;
    void listen(ListenOptions, std::function<void(Result)>) override {}
    QCoro::Task<> stop() override;
    void cancel() override {}
};

// The one recogniser of the run.
extern const Provider<std::shared_ptr<SpeechRecognizer>> speechRecognizerProvider;
// Set once the recogniser has said it cannot be used: every dictation button of the run stays
// off from then on rather than offering it again.
extern const StateProvider<bool> dictationUnavailableProvider;

// The microphone button beside a text field: types what the user says into the field at the
// place where the caret stood when dictation began; text before and after stays.
class DikteDugmesi final : public Tappable {
    Q_OBJECT
public:
    DikteDugmesi(ProviderContainer &container, QLineEdit *alan, QWidget *parent = nullptr);
    DikteDugmesi(ProviderContainer &container, QPlainTextEdit *alan, QWidget *parent = nullptr);
    DikteDugmesi(ProviderContainer &container, QTextEdit *alan, QWidget *parent = nullptr);
    ~DikteDugmesi() override;

    bool dinliyor() const { return m_dinliyor; }
    bool kullanilamaz() const { return m_kullanilamaz; }
    QSize sizeHint() const override { return {40, 40}; }

    // The merge rule: `once` split at `imlec`, a space when the part before does not end in
    // white space, then the words. Gives the new text and the caret after the words.
    static std::pair<QString, int> birlestir(const QString &once, int imlec, const QString &kelimeler);

    // The text field seen as text plus a selection.
    struct TextFieldAccess {
        std::function<QString()> metin;
        std::function<std::pair<int, int>()> secim; // start, end; -1 when there is none
        std::function<void(const QString &, int)> yaz;
    };

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DikteDugmesi(ProviderContainer &container, TextFieldAccess alan, QWidget *parent);
    QCoro::Task<> basildi();
    void sonuc(const SpeechRecognizer::Result &r);
    void dinlemeyiBitir();
    void guncelle();

    ProviderContainer &m_container;
    std::shared_ptr<SpeechRecognizer> m_tanima;
    TextFieldAccess m_alan;
    bool m_dinliyor = false;
    bool m_kullanilamaz = false;
    QString m_hatirlananMetin;
    int m_hatirlananImlec = 0;
};

} // namespace kovnel
