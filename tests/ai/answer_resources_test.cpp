// An answer never makes the program read a file or fetch anything: the images it names, by
// whatever address, are shown as their description and never loaded.
#include "app/features/ai/ai_markdown.h"
#include "tests/support/printers.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Every file of a folder that is opened or read while the watch lasts, by name.
class FolderWatch {
public:
    // The descriptor is non-blocking so that touched() can stop once the queue is empty. A
    // blocking one would hang whenever no file was touched, which is the result the test expects.
    explicit FolderWatch(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // The names touched since the last call.
    QStringList touched()
    {
        QStringList names;
        // read() fills the buffer with inotify_event records that are used in place, so it needs
        // that type's alignment. One event takes at most the header and a name of NAME_MAX + 1
        // bytes, so 16 KB holds many.
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // An empty queue gives -1, which ends the loop; until then each pass drains another
            // batch. Events once read are gone from the queue, so the next call reports only newer
            // ones.
            if (n <= 0)
                return names;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event about the folder itself, such as a listing of it, carries no name and
                // is left out.
                if (e->len > 0)
                    names << QFile::decodeName(e->name);
                // Records differ in length: len counts the name with its padding zeros, so the
                // next header starts right after them. Stepping by the header size alone would
                // read name bytes as an event.
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int m_fd;
};

QByteArray pngOf(int width, int height)
{
    // RGB32 takes 4 bytes a pixel, so 4000 x 4000 is 64,000,000 bytes in memory, while a single
    // colour shrinks to very little as PNG.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool holdsAnImage(const QTextDocument *doc)
{
    // Goes through the fragments of each block, table cells included. An image is a fragment with
    // an image format, so it is found even when its picture was never loaded.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return true;
    return false;
}

// Everything the program does with an answer: shows it whole, reveals it word by word, paints
// both, and copies it (a copy writes the document out in other formats, images included).
void renderEveryWay(ProviderContainer &container, const QString &answer, const QStringList &searchPaths,
                    std::vector<std::unique_ptr<AiMarkdown>> &kept)
{
    auto whole = std::make_unique<AiMarkdown>(container, answer, std::vector<AiAtif>{});
    whole->setSearchPaths(searchPaths);
    whole->resize(600, 400);
    whole->show();
    (void)whole->heightForWidth(600);
    (void)whole->grab();
    whole->selectAll();
    whole->copy();
    // Clipboard data may be produced only when a format is asked for, so each listed format is
    // requested; copy() alone might not write the document out.
    if (const QMimeData *copied = QGuiApplication::clipboard()->mimeData())
        for (const QString &format : copied->formats())
            (void)copied->data(format);

    auto growing = std::make_unique<AiMarkdown>(container, QString(), std::vector<AiAtif>{});
    growing->setSearchPaths(searchPaths);
    growing->resize(600, 400);
    growing->show();
    // The view starts empty and is given the full answer with an end that moves from word to word,
    // so each step gets its own chance to load an image.
    for (const qsizetype end : kelimeSonlari(answer)) {
        growing->showPrefix(answer, end, {});
        (void)growing->grab();
    }
    // The views are handed over instead of destroyed here, because the caller still has to look
    // into their documents.
    kept.push_back(std::move(whole));
    kept.push_back(std::move(growing));
}

} // namespace

TEST(AiAnswerResources, NoImageIsReadFetchedOrDecodedWhateverItsAddress)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString secret = folder.filePath(u"gizli.png"_s);
    {
        // The file is written and closed before any FolderWatch exists, so creating it cannot
        // count as a touch.
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngOf(64, 64));
    }
    QTcpServer web;
    // No port is given, so the system picks a free one, and the address can be built only once
    // listen() has succeeded.
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost));
    const QString webImage = u"http://127.0.0.1:%1/resim.png"_s.arg(web.serverPort());
    // A picture that unpacks to 64 MB from a few kilobytes of answer.
    const QString bomb = u"data:image/png;base64,"_s + QString::fromLatin1(pngOf(4000, 4000).toBase64());
    const QString small = u"data:image/png;base64,"_s + QString::fromLatin1(pngOf(2, 2).toBase64());
    // A longer address would lose its closing bracket to the cut, and the case would pass without
    // ever holding an image.
    ASSERT_LT(bomb.size(), AiMarkdown::maxChars) << "the whole address is inside the part shown";

    struct Case {
        const char *what;
        QString answer;
        QString target; // the address as the document would ask for it
        QString description;
        // Set where the answer gives a bare file name: the folder then becomes both the working
        // folder and a search path, so either lookup would find the file.
        bool relative = false;
    };
    const QString fileUrl = QUrl::fromLocalFile(secret).toString();
    const Case cases[] = {
        {"a file: address", u"Ek: ![belge](%1) sonu."_s.arg(fileUrl), fileUrl, u"Ek: belge sonu."_s},
        {"an absolute path", u"![belge](%1)"_s.arg(secret), secret, u"belge"_s},
        {"a relative path (working folder and search paths)", u"![belge](gizli.png)"_s, u"gizli.png"_s, u"belge"_s, true},
        {"a reference image", u"Bakınız ![belge][r].\n\n[r]: %1\n"_s.arg(fileUrl), fileUrl, u"Bakınız belge."_s},
        {"an image inside a link", u"[![belge](%1)](https://ornek.test/)"_s.arg(fileUrl), fileUrl, u"belge"_s},
        {"an image in a table", u"| a | b |\n|---|---|\n| ![belge](%1) | x |\n"_s.arg(fileUrl), fileUrl, u"belge"_s},
        {"an image in a heading and a list", u"## ![belge](%1)\n\n- ![belge](%1)\n"_s.arg(fileUrl), fileUrl, u"belge"_s},
        {"a resource", u"![simge](qrc:/kovnel/icons/logo.png) ![simge](:/kovnel/icons/logo.png)"_s,
         u"qrc:/kovnel/icons/logo.png"_s, u"simge simge"_s},
        {"a web address", u"![uzak](%1)"_s.arg(webImage), webImage, u"uzak"_s},
        {"a small data: address", u"![nokta](%1)"_s.arg(small), small, u"nokta"_s},
        {"a large data: address", u"![bomba](%1)"_s.arg(bomb), bomb, u"bomba"_s},
    };
    ProviderContainer container;
    const QString workingFolder = QDir::currentPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.relative)
            QDir::setCurrent(folder.path());
        // A new watch for each case starts with an empty queue, so a touch is reported under the
        // case that caused it.
        FolderWatch watch(folder.path());
        ASSERT_TRUE(watch.watching());
        std::vector<std::unique_ptr<AiMarkdown>> views;
        renderEveryWay(container, c.answer, c.relative ? QStringList{folder.path()} : QStringList{}, views);
        QDir::setCurrent(workingFolder);

        EXPECT_EQ(watch.touched(), QStringList{}) << "the answer's image was read from disk";
        EXPECT_FALSE(web.hasPendingConnections()) << "the answer's image was fetched";
        for (const auto &view : views) {
            EXPECT_FALSE(holdsAnImage(view->document())) << "an image is left for the layout to load";
            // The description stands where the image was, as text.
            EXPECT_TRUE(view->toPlainText().contains(c.description)) << view->toPlainText().toStdString();
            // Nothing of the picture is kept in the document.
            const QVariant kept = view->document()->resource(QTextDocument::ImageResource, QUrl(c.target));
            // resource() gives what the document has stored and otherwise asks for it to be
            // loaded, so both ways must come up empty. The variant could hold raw bytes or a
            // decoded image, hence two tests.
            EXPECT_TRUE(kept.toByteArray().isEmpty() && kept.value<QImage>().isNull())
                << "the document holds the picture";
        }
    }
}

// The fuzzer's seeds rendered as the fuzzer renders them (whole, then revealed, with citations
// when the first byte asks for them): each ends with sound word and block bounds and no image.
TEST(AiAnswerResources, TheMarkdownFuzzSeedsRenderAndHoldNoImage)
{
    const QDir corpus(QStringLiteral(KOVNEL_MARKDOWN_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files);
    // A wrong or empty folder would give the loop nothing to do and the test would pass; one seed
    // known by name rules that out.
    ASSERT_TRUE(seeds.contains(u"images"_s)) << corpus.path().toStdString();
    ProviderContainer container;
    for (const QString &seed : seeds) {
        SCOPED_TRACE(seed.toStdString());
        QFile f(corpus.filePath(seed));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        ASSERT_FALSE(data.isEmpty());
        // Unsigned, so that mode >> 4 stays within 0 to 15. For 0x31, bit 0 turns citations on, 7
        // + 3 starts them 10 units apart, and 1 + 12 % 5 shows every third word end.
        const auto mode = uint8_t(data.at(0));
        const QString text = QString::fromUtf8(data.mid(1));

        qsizetype previous = 0;
        // Block bounds rise strictly and lie inside the text, so neither 0 nor the full size may
        // appear. Word ends, checked next, may equal the full size.
        for (const qsizetype b : markdownBlokSinirlari(text)) {
            EXPECT_GT(b, previous);
            EXPECT_LT(b, text.size());
            previous = b;
        }
        const std::vector<qsizetype> words = kelimeSonlari(text);
        previous = 0;
        for (const qsizetype w : words) {
            EXPECT_GT(w, previous);
            EXPECT_LE(w, text.size());
            previous = w;
        }
        std::vector<AiAtif> atiflar;
        // Starts are at least 7 apart and spans 4 long, so they cannot overlap, and the condition
        // keeps the last one inside the text.
        if (mode & 1)
            for (qsizetype at = 0; at + 4 <= text.size(); at += 7 + (mode >> 4))
                atiflar.push_back(AiAtif{at, 4, 6098, QString::number(at)});

        AiMarkdown whole(container, text, atiflar);
        whole.resize(600, 400);
        (void)whole.heightForWidth(600);
        EXPECT_FALSE(holdsAnImage(whole.document()));
        AiMarkdown growing(container, QString(), {});
        const size_t step = 1 + (mode >> 2) % 5;
        for (size_t i = 0; i < words.size(); i += step)
            growing.showPrefix(text, words[i], atiflar);
        // The loop can step over the last word end, so the full text is shown once more before the
        // check.
        growing.showPrefix(text, text.size(), atiflar);
        (void)growing.heightForWidth(320);
        EXPECT_FALSE(holdsAnImage(growing.document()));
    }
}
