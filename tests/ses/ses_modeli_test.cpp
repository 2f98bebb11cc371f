/*
 * Checks how SesModeli finds the folder that holds the voice model files. The packaged manifest
 * names a version and the files with their sizes; klasor() prefers a complete bundle folder, then
 * a complete copy under the version's name, and otherwise copies the files out of the assets. The
 * tests steer this by writing real files into a temporary folder and by recording which assets
 * were read. A successful search is remembered by the object, a failed one is not.
 */
#include "app/core/app_error.h"
#include "app/features/ses/speech/ses_modeli.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Packaged assets in memory, counting what was read.
struct Assets {
    QHash<QString, QByteArray> files;
    QStringList reads;
};

class ModelFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        bundle = tmp.path() + u"/bundle"_s;
        copyRoot = tmp.path() + u"/data/ses"_s;
        // The default set has files of 4 and 2 bytes; the bundle and copy folders are only paths
        // until a test writes into them.
        setManifest(u"v2"_s, {{u"a.onnx"_s, "AAAA"}, {u"tokenizer.json"_s, "[]"}});
    }

    // Replaces all assets, so files of an earlier manifest cannot be found by accident. Sizes are
    // taken from the bytes, so the manifest fits the assets, and its exact bytes are kept for
    // comparison with the copy.
    void setManifest(const QString &version, QList<std::pair<QString, QByteArray>> files)
    {
        assets->files.clear();
        QByteArray list;
        for (const auto &[name, bytes] : files) {
            assets->files.insert(u"assets/ses/"_s + name, bytes);
            if (!list.isEmpty())
                list += ',';
            list += "{\"ad\":\"" + name.toUtf8() + "\",\"boyut\":" + QByteArray::number(bytes.size()) + "}";
        }
        manifest = "{\"dosyalar\":[" + list + "],\"surum\":\"" + version.toUtf8() + "\"}";
        assets->files.insert(u"assets/ses/manifest.json"_s, manifest);
    }

    SesModeli::Places places()
    {
        // The reader shares ownership of the assets, so changes a test makes after building the
        // model are seen by the next read. A missing key throws, as an asset that cannot be read.
        auto a = assets;
        return {[a](const QString &key) {
                    a->reads << key;
                    if (!a->files.contains(key))
                        throw AppError(key + u" yok"_s);
                    return a->files.value(key);
                },
                bundle, copyRoot};
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The key prefix "assets/ses/" has 11 characters; what follows it is the file name, so the
    // manifest is written as well.
    void fillBundle()
    {
        for (auto it = assets->files.cbegin(); it != assets->files.cend(); ++it)
            write(bundle + u'/' + it.key().mid(11), it.value());
    }

    QTemporaryDir tmp;
    QString bundle, copyRoot;
    QByteArray manifest;
    std::shared_ptr<Assets> assets = std::make_shared<Assets>();
};

} // namespace

TEST_F(ModelFolder, CompleteBundleIsUsedInPlaceAndOldCopiesGo)
{
    fillBundle();
    write(copyRoot + u"/v1/a.onnx"_s, "old");
    SesModeli model(places());
    EXPECT_EQ(runTask(model.klasor()), bundle);
    // With a usable bundle no copy is needed, so the whole copy root goes, and only the manifest
    // had to be read.
    EXPECT_FALSE(QFileInfo::exists(copyRoot));
    EXPECT_EQ(assets->reads, QStringList{u"assets/ses/manifest.json"_s});
}

TEST_F(ModelFolder, CompleteVersionFolderIsUsedWhenTheBundleIsNot)
{
    fillBundle();
    // Three bytes where the manifest says four are enough to reject the bundle, although each file
    // exists.
    write(bundle + u"/a.onnx"_s, "AAA"); // one byte short
    const QString version = copyRoot + u"/v2"_s;
    write(version + u"/a.onnx"_s, "AAAA");
    write(version + u"/tokenizer.json"_s, "[]");
    // The manifest belongs to a complete version folder; without it the same files would be copied
    // again, as the next test shows.
    write(version + u"/manifest.json"_s, manifest);
    SesModeli model(places());
    EXPECT_EQ(runTask(model.klasor()), version);
    EXPECT_EQ(assets->reads.size(), 1) << "nothing copied";
}

TEST_F(ModelFolder, CopiesWithTheManifestLastAndRemovesOtherVersions)
{
    struct Case {
        const char *name;
        bool versionFilesPresent; // complete files but no manifest: all copied again
        bool partial;             // an earlier copy stopped half way
    };
    const Case cases[] = {{"fresh", false, false}, {"files without manifest", true, false}, {"partial copy", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one temporary folder and one read list, so both are emptied each time.
        // No bundle is written, which forces the search on to the version folder.
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
        assets->reads.clear();
        const QString version = copyRoot + u"/v2"_s;
        write(copyRoot + u"/v1/a.onnx"_s, "old");
        write(copyRoot + u"/not-a-folder.txt"_s, "kept");
        if (c.versionFilesPresent) {
            write(version + u"/a.onnx"_s, "AAAA");
            write(version + u"/tokenizer.json"_s, "[]");
        }
        if (c.partial)
            write(version + u"/a.onnx"_s, "AA");
        SesModeli model(places());
        EXPECT_EQ(runTask(model.klasor()), version);
        // Both files are read in each case, even when correct ones are already there: without the
        // manifest in its folder a copy counts as unfinished. Writing that manifest last is what
        // lets an interrupted copy be recognised.
        EXPECT_EQ(assets->reads, (QStringList{u"assets/ses/manifest.json"_s, u"assets/ses/a.onnx"_s,
                                              u"assets/ses/tokenizer.json"_s}));
        QFile m(version + u"/manifest.json"_s);
        ASSERT_TRUE(m.open(QIODevice::ReadOnly));
        EXPECT_EQ(m.readAll(), manifest);
        EXPECT_TRUE(SesModeli::tamMi(version, {{u"a.onnx"_s, 4}, {u"tokenizer.json"_s, 2}}));
        EXPECT_FALSE(QFileInfo::exists(copyRoot + u"/v1"_s));
        // Only folders of other versions are cleared away; a plain file in the copy root stays.
        EXPECT_TRUE(QFileInfo::exists(copyRoot + u"/not-a-folder.txt"_s));
    }
}

TEST_F(ModelFolder, EmptyListMeansTheBundleIsComplete)
{
    setManifest(u"v3"_s, {});
    SesModeli model(places());
    // With no files listed nothing can be missing, so the bundle path comes back even though that
    // folder was never created.
    EXPECT_EQ(runTask(model.klasor()), bundle);
}

TEST_F(ModelFolder, BadManifestsFailAndTheNextCallSearchesAgain)
{
    // The cases cover broken JSON, a wrong top-level type, a size given as text, file names with
    // path parts and a version with path parts.
    const QByteArray bad[] = {
        "not json",
        R"(["dosyalar"])",
        R"({"dosyalar":[{"ad":"a.onnx","boyut":"4"}],"surum":"1"})",
        R"({"dosyalar":[{"ad":"../a.onnx","boyut":4}],"surum":"1"})",
        R"({"dosyalar":[{"ad":"sub/a.onnx","boyut":4}],"surum":"1"})",
        R"({"dosyalar":[{"ad":"..","boyut":4}],"surum":"1"})",
        R"({"dosyalar":[],"surum":"../x"})",
    };
    for (const QByteArray &m : bad) {
        SCOPED_TRACE(m.toStdString());
        assets->files.insert(u"assets/ses/manifest.json"_s, m);
        // Makes the asset behind "../a.onnx" readable, so a failure there comes from the name
        // being refused and not from a missing asset.
        assets->files.insert(u"assets/ses/../a.onnx"_s, "AAAA");
        SesModeli model(places());
        EXPECT_THROW(runTask(model.klasor()), AppError);
        // Nothing was written outside the copy root's version folders.
        EXPECT_FALSE(QFileInfo::exists(copyRoot + u"/a.onnx"_s));
        // This is where a version of "../x" would lead: data/ses/../x is data/x.
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + u"/data/x"_s));
    }

    // An asset that cannot be read fails the search; once it is there the same object finds it.
    setManifest(u"v2"_s, {{u"a.onnx"_s, "AAAA"}});
    // The manifest still lists the file, so the copy fails on reading it; the later call on the
    // same object must start a new search instead of repeating the error.
    assets->files.remove(u"assets/ses/a.onnx"_s);
    SesModeli model(places());
    EXPECT_THROW(runTask(model.klasor()), AppError);
    assets->files.insert(u"assets/ses/a.onnx"_s, "AAAA");
    EXPECT_EQ(runTask(model.klasor()), copyRoot + u"/v2"_s);
}

TEST_F(ModelFolder, ConcurrentCallersShareOneSearch)
{
    setManifest(u"v2"_s, {{u"a.onnx"_s, "AAAA"}});
    SesModeli model(places());
    auto first = model.klasor();
    // Asked for before the first task has been waited on; one read of the model file shows that
    // both callers got the result of the same copy.
    auto second = model.klasor();
    EXPECT_EQ(runTask(std::move(first)), copyRoot + u"/v2"_s);
    EXPECT_EQ(runTask(std::move(second)), copyRoot + u"/v2"_s);
    EXPECT_EQ(assets->reads.count(u"assets/ses/a.onnx"_s), 1);
    // A finished search is kept: files changing later are not looked at again.
    QFile::remove(copyRoot + u"/v2/a.onnx"_s);
    EXPECT_EQ(runTask(model.klasor()), copyRoot + u"/v2"_s);
}
