// The AI message list with a long conversation: 200 messages, every answer 30 KB of Markdown with
// 50 citations. Measures building the list (set, lay out and paint the first screen) and the ticks
// of revealing one such answer word by word. Usage: bench_ai [runs]
#include "app/core/provider.h"
#include "app/features/ai/ai_markdown.h"
#include "app/features/ai/ai_message_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// About 30 KB of an answer: headings, paragraphs with citations, lists, a table, code.
AiMessage answer(qint64 id)
{
    AiMessage m;
    m.id = id;
    m.role = AiMessageRole::asistan;
    QString text;
    int section = 0;
    while (text.size() < 30000) {
        text += u"## Bölüm "_s + QString::number(++section) + u"\n\n"_s;
        for (int p = 0; p < 3; ++p) {
            text += u"Kira sözleşmesinin yenilenen dönemlerinde artış oranı sınırlıdır; "_s;
            const qsizetype at = text.size();
            text += u"TBK m. 344"_s;
            if (m.atiflar.size() < 50) {
                AiAtif a;
                a.baslangic = at;
                a.uzunluk = 10;
                a.kanunNo = 6098;
                a.madde = u"344"_s;
                m.atiflar.push_back(a);
            }
            text += u" uyarınca kiracı, aşan kısmın iadesini isteyebilir. Hâkim, hakkaniyete göre karar verir ve "
                    u"tarafların menfaatlerini gözetir.\n\n"_s;
        }
        text += u"- birinci husus\n- ikinci husus **önemli**\n- üçüncü husus `kod`\n\n| A | B |\n|---|---|\n| 1 | 2 |\n\n"_s;
    }
    m.content = text;
    return m;
}

AiMessage question(qint64 id)
{
    AiMessage m;
    m.id = id;
    m.role = AiMessageRole::kullanici;
    m.content = u"Kira artışında sınır nedir ve aşan kısım nasıl geri istenir?"_s;
    return m;
}

class ManualTicker : public FrameTicker {
public:
    explicit ManualTicker(ManualTicker **last) { *last = this; }
    void start(std::function<void(std::chrono::milliseconds)> f) override
    {
        onFrame = std::move(f);
        running = true;
    }
    void stop() override { running = false; }
    std::function<void(std::chrono::milliseconds)> onFrame;
    bool running = false;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}
double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    std::vector<AiMessage> messages;
    for (int i = 0; i < 100; ++i) {
        messages.push_back(question(2 * i + 1));
        messages.push_back(answer(2 * i + 2));
    }

    std::vector<double> builds;
    for (int r = 0; r < runs; ++r) {
        ProviderContainer container;
        QWidget window;
        window.resize(1100, 800);
        auto *list = new AiMessageList(container, &window);
        list->resize(1100, 800);
        window.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        list->setMessages(messages);
        list->scrollToEnd();
        // Until the last answer stands at the column's width: painting before that would paint
        // a layout at a width nobody sees.
        for (int i = 0; i < 1000; ++i) {
            QApplication::processEvents();
            const auto shown = list->findChildren<AiMarkdown *>();
            if (!shown.isEmpty() && shown.back()->width() > 900)
                break;
        }
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        list->viewport()->grab(); // the first screen painted
        builds.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (r == 0) {
            std::printf("rows built for the first screen: %d of %d\n", list->builtCount(), list->entryCount());
            // The painted answer stands at the height of its text laid out at its width.
            const AiMarkdown *last = list->findChildren<AiMarkdown *>().back();
            std::printf("last answer: %d px wide, %d px high, its text %d px\n", last->width(), last->height(),
                        int(std::ceil(last->document()->size().height())) + 2);
        }
    }
    std::printf("build list of 200 messages (30 KB answers, 50 citations): median %.1f ms over %d runs "
                "(%.1fx a 16 ms frame)\n",
                median(builds), runs, median(builds) / 16.0);

    // What one answer costs alone: Markdown read, styled and laid out at the list's width.
    std::vector<double> singles;
    for (int r = 0; r < runs; ++r) {
        ProviderContainer container;
        const AiMessage m = answer(99);
        QElapsedTimer clock;
        clock.start();
        AiMarkdown md(container, m.content, m.atiflar);
        md.resize(1000, 600);
        (void)md.heightForWidth(1000);
        singles.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("one 30 KB answer rendered and laid out: median %.1f ms\n", median(singles));

    // The reveal of one answer at 60 frames a second, each tick with the layout at the list's width.
    std::vector<double> ticks;
    double worst = 0;
    for (int r = 0; r < runs; ++r) {
        ProviderContainer container;
        ManualTicker *ticker = nullptr;
        container.overrideWith(frameTickerFactoryProvider, std::function<std::unique_ptr<FrameTicker>()>([&ticker] {
                                   return std::make_unique<ManualTicker>(&ticker);
                               }));
        const AiMessage m = answer(99);
        AkanMarkdown reveal(container, m.id, m.content, m.atiflar);
        reveal.resize(1000, 600);
        reveal.markdown()->resize(1000, 600);
        for (int ms = 16; ticker->running; ms += 16) {
            QElapsedTimer clock;
            clock.start();
            ticker->onFrame(std::chrono::milliseconds(ms));
            (void)reveal.markdown()->heightForWidth(1000);
            const double t = double(clock.nsecsElapsed()) / 1e6;
            if (ticker->running) // the last tick renders the whole answer once
                ticks.push_back(t);
            worst = std::max(worst, ticker->running ? t : 0.0);
        }
    }
    std::printf("reveal one 30 KB answer: %zu ticks, median %.2f ms, p95 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                ticks.size() / size_t(runs), median(ticks), percentile(ticks, 0.95), percentile(ticks, 0.99), worst);
    return 0;
}
