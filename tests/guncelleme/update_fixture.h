#pragma once

#include "app/data/session_providers.h"
#include "app/features/guncelleme/acilis_kapisi.h"
#include "app/features/guncelleme/guncelleme.h"
#include "tests/data/program_fixture.h"
#include "tests/support/fakes.h"

#include <QTemporaryDir>
#include <random>

namespace kovnel::test {

// The platform of the controller with an installer that only records, a store in a temporary
// folder, a clock moved by hand and short intervals.
class FakeUpdatePlatform final : public UpdatePlatform {
public:
    explicit FakeUpdatePlatform(QString veri) : m_veri(std::move(veri))
    {
        saat = clock;
        saatlik = std::chrono::hours(10);
        birazSonra = std::chrono::milliseconds(150);
        kapiSiniri = std::chrono::milliseconds(400);
    }
    QCoro::Task<GuncellemeDeposu> depo(QString kaynak) override
    {
        ++depoAcilislari;
        co_return GuncellemeDeposu(m_veri + QStringLiteral("/guncelleme"), kaynak);
    }
    QCoro::Task<> kapanistaKur(HazirGuncelleme kayit, GuncellemeDeposu) override
    {
        hazirlananlar.push_back(kayit.derleme);
        if (hazirlamaHatasi)
            throw GuncellemeKurulumHatasi(*hazirlamaHatasi);
        co_return;
    }
    QCoro::Task<KurulumSonucu> kur(HazirGuncelleme kayit, GuncellemeDeposu) override
    {
        kurulanlar.push_back(kayit.derleme);
        if (kurmaHatasi)
            throw GuncellemeKurulumHatasi(*kurmaHatasi);
        co_return KurulumSonucu::kapat;
    }
    void kapat() override { ++kapatmalar; }
    QCoro::Task<> paketAdiniDuzelt() override { co_return; }
    QCoro::Task<> kalintilariTemizle() override { co_return; }
    std::optional<QString> kurulamazSebebi() const override { return kurulamaz; }
    qint64 calisanDerleme() const override { return calisan; }
    QString genelAnahtar() const override { return anahtar; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    qint64 calisan = 41;
    QString anahtar = guncellemeGenelAnahtari();
    std::optional<QString> hazirlamaHatasi, kurmaHatasi, kurulamaz;
    std::vector<qint64> hazirlananlar, kurulanlar;
    int kapatmalar = 0;
    int depoAcilislari = 0; // an install opens the store before anything else

private:
    QString m_veri;
};

class UpdateFixture : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        platform = std::make_shared<FakeUpdatePlatform>(tmp.path());
        container->overrideWith(guncellemePlatformuProvider, std::static_pointer_cast<UpdatePlatform>(platform));
        std::mt19937 gen(3);
        bytes.resize(200 * 1024);
        for (char &c : bytes)
            c = char(gen() & 0xff);
        yayinla(42);
    }

    void yayinla(qint64 derleme, qint64 enAz = 0)
    {
        server.updates().publish("linux", {"1.2.0", derleme, "kovnel-1.2.0.tar.gz", bytes});
        server.updates().setMinimumBuild(enAz);
    }
    void girisYap()
    {
        signIn();
        runTask(container->read(authControllerProvider)->restore());
    }
    std::shared_ptr<Guncelleme> guncelleme() { return container->read(guncellemeProvider); }
    GuncellemeDurumu durum() { return guncelleme()->state(); }
    GuncellemeDeposu depo() const { return GuncellemeDeposu(tmp.path() + QStringLiteral("/guncelleme"), QStringLiteral("api")); }
    size_t manifestIstekleri() const { return server.requestsTo("/api/uygulama/guncelleme").size(); }
    size_t paketIstekleri() const { return server.requestsTo("/guncelleme/paket/linux/kovnel-1.2.0.tar.gz").size(); }

    QTemporaryDir tmp;
    std::shared_ptr<FakeUpdatePlatform> platform;
    std::string bytes;
};

} // namespace kovnel::test
