/*
 * Checks how a list of assistant messages is grouped for display and which Turkish texts go with
 * it. Messages are built by hand, passed through groupMessages, and the result is flattened into a
 * short string, so one table row can state input and outcome. The second test calls the text
 * helpers directly with fixed input and needs no grouping first.
 */
#include "app/features/ai/ai_message_list.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Document and link default to empty because either one takes a step out of its run: in the table
// below, step 5 with document 90 and step 2 with a link both stand alone.
AiMessage msg(qint64 id, AiMessageRole role, std::optional<QString> tool = std::nullopt,
              std::optional<qint64> document = std::nullopt, std::optional<QString> link = std::nullopt)
{
    AiMessage m;
    m.id = id;
    m.role = role;
    m.toolName = std::move(tool);
    m.documentId = document;
    m.link = std::move(link);
    return m;
}

// Each entry as its ids, a run of steps in brackets.
QString shape(const std::vector<AiListItem> &items)
{
    QStringList out;
    for (const AiListItem &item : items) {
        QStringList ids;
        for (const AiMessage &m : item.messages)
            ids << QString::number(m.id);
        // The brackets follow the steps flag and not the number of messages, so a run of a single
        // step reads [6] while a lone document step reads 5.
        out << (item.steps ? u'[' + ids.join(u',') + u']' : ids.join(u','));
    }
    return out.join(u' ');
}

constexpr auto user = AiMessageRole::kullanici;
constexpr auto step = AiMessageRole::arac;
constexpr auto answer = AiMessageRole::asistan;
constexpr auto note = AiMessageRole::sistem;

} // namespace

TEST(AiMessageGrouping, StepsFoldIntoRunsBetweenOtherMessages)
{
    struct Case {
        const char *name;
        std::vector<AiMessage> messages;
        QString shape;
    };
    // In the first row steps 2 and 3 fold together, answer 4 closes that run, and document step 5
    // keeps 6 from joining anything before it, which gives 1 [2,3] 4 5 [6].
    const std::vector<Case> cases{
        {"user, step, step, answer, document step, step",
         {msg(1, user), msg(2, step), msg(3, step), msg(4, answer), msg(5, step, u"belge_olustur"_s, 90), msg(6, step)},
         u"1 [2,3] 4 5 [6]"_s},
        {"empty", {}, u""_s},
        {"only steps", {msg(1, step), msg(2, step), msg(3, step)}, u"[1,2,3]"_s},
        {"a step with a link ends the run", {msg(1, step), msg(2, step, u"ekran_ac"_s, std::nullopt, u"/cases/3"_s), msg(3, step)},
         u"[1] 2 [3]"_s},
        {"system notes and answers stand alone", {msg(1, note), msg(2, answer), msg(3, answer)}, u"1 2 3"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(groupMessages(c.messages)), c.shape);
    }
}

TEST(AiMessageGrouping, StepLabelsIconsAndDetails)
{
    // The last pair is a tool name without a label of its own; it gets the same general text as a
    // step with no tool name.
    const std::vector<std::pair<QString, QString>> labels{
        {u"dosya_ara"_s, u"Dosyalarda arandı"_s},        {u"dosya_getir"_s, u"Dosya okundu"_s},
        {u"belge_ara"_s, u"Belgelerde arandı"_s},        {u"belge_oku"_s, u"Belge okundu"_s},
        {u"is_listele"_s, u"İşlere bakıldı"_s},          {u"durusma_listele"_s, u"Duruşmalara bakıldı"_s},
        {u"muvekkil_ara"_s, u"Müvekkillerde arandı"_s},  {u"ekip_listele"_s, u"Ekibe bakıldı"_s},
        {u"belge_olustur"_s, u"Belge kaydedildi"_s},     {u"belge_donustur"_s, u"Belge çevrildi"_s},
        {u"is_olustur"_s, u"İş açıldı"_s},               {u"ictihat_ara"_s, u"İçtihat arandı"_s},
        {u"ictihat_oku"_s, u"Karar okundu"_s},           {u"mevzuat_ara"_s, u"Mevzuatta arandı"_s},
        {u"mevzuat_madde"_s, u"Mevzuat maddesi okundu"_s}, {u"mevzuat_bul"_s, u"Yönetmelik ve tebliğ arandı"_s},
        {u"sure_hesapla"_s, u"Süre hesaplandı"_s},       {u"resmi_gazete"_s, u"Resmî Gazete fihristine bakıldı"_s},
        {u"resmi_gazete_oku"_s, u"Resmî Gazete metni okundu"_s}, {u"kaynak_kontrolu"_s, u"Atıflar denetlendi"_s},
        {u"kalite_kontrolu"_s, u"Rapor denetlendi"_s},   {u"ekran_ac"_s, u"Ekran açıldı"_s},
        {u"bilinmeyen"_s, u"Kaynağa bakıldı"_s},
    };
    for (const auto &[tool, label] : labels) {
        SCOPED_TRACE(tool.toStdString());
        EXPECT_EQ(stepLabel(tool), label);
    }
    EXPECT_EQ(stepLabel(std::nullopt), u"Kaynağa bakıldı"_s);
    // An unknown tool shares its icon with ekran_ac, although their labels differ.
    EXPECT_EQ(stepIcon(u"bilinmeyen"_s), stepIcon(u"ekran_ac"_s));
    EXPECT_FALSE(stepIcon(u"ictihat_ara"_s) == stepIcon(u"mevzuat_ara"_s));

    // The detail is what follows the first arrow. Later arrows stay, so "a → b → c" gives "b → c",
    // and a text without an arrow comes back whole.
    EXPECT_EQ(stepDetail(u"TBK 49 → Haksız fiil sorumluluğu"_s), u"Haksız fiil sorumluluğu"_s);
    EXPECT_EQ(stepDetail(u"a → b → c"_s), u"b → c"_s);
    EXPECT_EQ(stepDetail(u"okundu"_s), u"okundu"_s);

    // A single step is titled with its own label; several are titled with their count.
    EXPECT_EQ(stepsTitle({msg(1, step, u"belge_oku"_s)}), u"Belge okundu"_s);
    EXPECT_EQ(stepsTitle({msg(1, step), msg(2, step), msg(3, step)}), u"3 kaynağa bakıldı"_s);

    EXPECT_EQ(userMessageText(u"Bu dosyayı incele. [belgeId=12]"_s), u"Bu dosyayı incele."_s);
    // Only markers with digits are removed. The line break between the two markers goes as well,
    // but the space after the second stays, hence the leading blank in the result.
    EXPECT_EQ(userMessageText(u"[belgeId=1]\n[belgeId=22] a [belgeId=x]"_s), u" a [belgeId=x]"_s);

    // With the flag false the text names the last tool's label, or speaks of sources in general
    // when there is no tool.
    EXPECT_EQ(thinkingText(false, u"belge_oku"_s),
              u"Çalışıyor… Son adım: Belge okundu. Ayrıntılı incelemeler birkaç dakika sürebilir."_s);
    EXPECT_EQ(thinkingText(true, std::nullopt),
              u"Dosyayı ve belgeleri okuyor… Uzun belgelerde birkaç dakika sürebilir."_s);
    EXPECT_EQ(thinkingText(false, std::nullopt), u"Çalışıyor… Kaynaklara bakıyor."_s);
}
