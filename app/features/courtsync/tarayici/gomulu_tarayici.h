#pragma once

// The embedded browser the portal screen shows the court portal in, as the page channel and the
// screen see it. Header-only: the web engine's implementation lives in a library loaded on first
// use (see webengine_browser.h), and tests put a scripted page in its place.

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

class QWidget;

namespace kovnel {

// A script evaluation or set-up of the embedded browser failed; what() is the reason (UTF-8).
class BrowserError : public std::runtime_error {
public:
    explicit BrowserError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString metin() const { return QString::fromUtf8(what()); }
};

class GomuluTarayici {
public:
    using UrlListener = std::function<void(const QString &adres)>;
    using FailureListener = std::function<void(const QString &neden)>;

    virtual ~GomuluTarayici() = default;

    // Prepares the view (scripts allowed, navigation reported). May run again after a failure.
    virtual void kur() = 0;
    virtual void ac(const QUrl &adres) = 0;
    // Runs a script in the page's main world (so that its requests carry the page's cookies) and
    // gives its result as text. Throws BrowserError when the script gives null or undefined or
    // the page cannot run it.
    virtual QCoro::Task<QString> metin(QString betik) = 0;
    virtual void yenile() = 0;
    // Ends the address stream and every later script; the view goes with its screen.
    virtual void kapat()
    {
        m_kapali = true;
        m_dinleyiciler.clear();
        m_hataDinleyici = nullptr;
    }
    // The view that shows the page; null before kur().
    virtual QWidget *gorunum() = 0;

    // The address stream: every page start and address change, to any number of listeners.
    int dinle(UrlListener dinleyici)
    {
        if (m_kapali)
            return 0;
        m_dinleyiciler.emplace_back(++m_sonDinleyici, std::move(dinleyici));
        return m_sonDinleyici;
    }
    void birak(int id)
    {
        std::erase_if(m_dinleyiciler, [id](const auto &d) { return d.first == id; });
    }
    bool kapali() const { return m_kapali; }

    // Told when the browser stops working on its own (its process ended): the page is gone
    // until kur() runs again. One listener; none after kapat().
    void setFailureListener(FailureListener dinleyici) { m_hataDinleyici = std::move(dinleyici); }

protected:
    // Pushes after kapat() are dropped.
    void adresYayinla(const QString &adres)
    {
        if (m_kapali)
            return;
        const auto dinleyiciler = m_dinleyiciler; // a listener may stop listening while called
        for (const auto &d : dinleyiciler)
            d.second(adres);
    }
    void reportFailure(const QString &neden)
    {
        if (m_kapali || !m_hataDinleyici)
            return;
        const FailureListener dinleyici = m_hataDinleyici; // it may replace itself while called
        dinleyici(neden);
    }

private:
    std::vector<std::pair<int, UrlListener>> m_dinleyiciler;
    int m_sonDinleyici = 0;
    FailureListener m_hataDinleyici;
    bool m_kapali = false;
};

// The name of the factory the web engine's library exports (C linkage, so that it can be found
// by name): GomuluTarayici *kovnelWebTarayiciYap().
inline constexpr char kWebTarayiciFabrikasi[] = "kovnelWebTarayiciYap";
using WebBrowserFactory = GomuluTarayici *(*)();

} // namespace kovnel
