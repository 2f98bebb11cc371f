/*
 * Checks the enumeration tables and the functions built on them: turning a member into its wire
 * text, reading that text back, and giving labels, descriptions and debug names. A template walks
 * the members of one enumeration and applies the rules they share, while compile-time traits
 * switch off the parts an enumeration lacks. The tests after it pin down what shared rules cannot
 * express: the chosen defaults, exact matching, the one enumeration that tells absent text from
 * unknown text, display texts and member order. The tests share no state, so their order does not
 * matter.
 */
#include "app/data/models/enums.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

template<typename E>
void checkEnumeration(std::size_t expectedSize)
{
    // One template serves 22 calls, so a failure would show the same line for all of them; the
    // trace adds which enumeration was being checked.
    SCOPED_TRACE(std::string(EnumTable<E>::typeName));
    EXPECT_EQ(enumSize<E>, expectedSize);
    // The set holds views, not copies, so the wire texts must live in storage that outlasts a
    // single pass of the loop.
    std::set<std::string_view> wires;
    std::set<QString> labels;
    for (const E member : enumMembers<E>) {
        const std::string_view name = enumEntry(member).name;
        const std::string_view wire = wireValue(member);
        SCOPED_TRACE(std::string(name));
        // The wire value is the name with an ASCII capital first letter, nothing else changed.
        ASSERT_EQ(wire.size(), name.size());
        // The range is plain ASCII. A first letter such as "İ" starts with a UTF-8 byte outside A
        // to Z and would fail here.
        EXPECT_TRUE(wire[0] >= 'A' && wire[0] <= 'Z');
        EXPECT_EQ(wire.substr(1), name.substr(1));
        // The length is passed along because a string_view need not end in a null character.
        EXPECT_EQ(toApi(member), QString::fromLatin1(wire.data(), qsizetype(wire.size())));
        EXPECT_TRUE(wires.insert(wire).second) << "wire value twice";
        // Inside a template a discarded if constexpr branch is not instantiated, so an enumeration
        // without fromApi, such as CalendarEntryKind, still compiles here.
        if constexpr (enumHasFromApi<E>) {
            // Round trip through the text the server sends, in every accepted form.
            if constexpr (enumAbsentGivesNone<E>)
                EXPECT_EQ(fromApi<E>(std::optional<QString>(toApi(member))), std::optional<E>(member));
            else
                EXPECT_EQ(fromApi<E>(std::optional<QString>(toApi(member))), member);
            // The two checks take different overloads: the UTF-8 view first, then the QString that
            // toApi returns.
            EXPECT_EQ(fromApi<E>(wire), member);
            EXPECT_EQ(fromApi<E>(toApi(member)), member);
            // The member's own name (lower-case first letter) is not a wire value.
            EXPECT_EQ(fromApi<E>(name), *EnumTable<E>::fallback);
        }
        // The label set catches two members shown with the same text, which a user could not tell
        // apart.
        if constexpr (enumHasLabels<E>) {
            EXPECT_FALSE(label(member).isEmpty());
            EXPECT_TRUE(labels.insert(label(member)).second) << "label twice";
        }
    }
    if constexpr (enumHasFromApi<E>) {
        // Covers an unknown word, capitals throughout and a leading blank; each must land on the
        // fallback rather than raise an error.
        for (const char *unknown : {"", "Bilinmiyor", "YENI", " Yeni"})
            EXPECT_EQ(fromApi<E>(std::string_view(unknown)), *EnumTable<E>::fallback) << unknown;
    }
}

TEST(Enumerations, EveryMemberRoundTripsAndUnknownTextsGiveTheDefault)
{
    // The sizes are written by hand on purpose: adding or removing a member fails here until the
    // number is changed too.
    checkEnumeration<UserRole>(5);
    checkEnumeration<WorkStatus>(6);
    checkEnumeration<WorkPriority>(4);
    checkEnumeration<WorkKind>(10);
    checkEnumeration<CaseStatus>(4);
    checkEnumeration<CaseCategory>(11);
    checkEnumeration<ClientType>(2);
    checkEnumeration<HearingStatus>(4);
    checkEnumeration<HearingSource>(2);
    checkEnumeration<NotificationType>(16);
    checkEnumeration<ActivityType>(11);
    checkEnumeration<DocumentKind>(13);
    checkEnumeration<DocumentSource>(4);
    checkEnumeration<DocumentAccessAction>(5);
    checkEnumeration<CourtEventType>(8);
    checkEnumeration<TebligatStatus>(3);
    checkEnumeration<CalendarEventSource>(3);
    checkEnumeration<CalendarEntryKind>(6);
    checkEnumeration<CourtSyncProvider>(4);
    checkEnumeration<CourtSyncStatus>(4);
    checkEnumeration<AiMessageRole>(4);
    checkEnumeration<AiConversationKind>(9);
}

TEST(Enumerations, DefaultsOfFromApi)
{
    // Stands for a key missing from the answer. The list has 20 of the 22 enumerations:
    // TebligatStatus has a test of its own, and CalendarEntryKind cannot be read from text.
    const std::optional<QString> none;
    EXPECT_EQ(fromApi<UserRole>(none), UserRole::asistan);
    EXPECT_EQ(fromApi<WorkStatus>(none), WorkStatus::yeni);
    EXPECT_EQ(fromApi<WorkPriority>(none), WorkPriority::normal);
    EXPECT_EQ(fromApi<WorkKind>(none), WorkKind::diger);
    EXPECT_EQ(fromApi<CaseStatus>(none), CaseStatus::aktif);
    EXPECT_EQ(fromApi<CaseCategory>(none), CaseCategory::hukuk);
    EXPECT_EQ(fromApi<ClientType>(none), ClientType::gercekKisi);
    EXPECT_EQ(fromApi<HearingStatus>(none), HearingStatus::planlandi);
    EXPECT_EQ(fromApi<HearingSource>(none), HearingSource::elle);
    EXPECT_EQ(fromApi<NotificationType>(none), NotificationType::isGuncellendi);
    EXPECT_EQ(fromApi<ActivityType>(none), ActivityType::guncellendi);
    EXPECT_EQ(fromApi<DocumentKind>(none), DocumentKind::diger);
    EXPECT_EQ(fromApi<DocumentSource>(none), DocumentSource::yukleme);
    EXPECT_EQ(fromApi<DocumentAccessAction>(none), DocumentAccessAction::goruntuleme);
    EXPECT_EQ(fromApi<CourtEventType>(none), CourtEventType::islem);
    EXPECT_EQ(fromApi<CalendarEventSource>(none), CalendarEventSource::randevu);
    EXPECT_EQ(fromApi<CourtSyncProvider>(none), CourtSyncProvider::uyapKoprusu);
    EXPECT_EQ(fromApi<CourtSyncStatus>(none), CourtSyncStatus::devamEdiyor);
    EXPECT_EQ(fromApi<AiMessageRole>(none), AiMessageRole::asistan);
    EXPECT_EQ(fromApi<AiConversationKind>(none), AiConversationKind::genel);
    // These traits are checked while compiling, so a table that gains or loses a feature breaks
    // the build instead of a test run.
    static_assert(!enumHasFromApi<CalendarEntryKind>);
    static_assert(!enumHasLabels<ActivityType>);
    static_assert(enumHasDescriptions<AiConversationKind> && !enumHasDescriptions<WorkKind>);
}

TEST(Enumerations, MatchingIsExact)
{
    EXPECT_EQ(fromApi<HearingStatus>(u"Ertelendi"_s), HearingStatus::ertelendi);
    // HearingStatus suits this check because its default, planlandi, differs from ertelendi: a
    // spelling that was wrongly accepted would show.
    for (const QString &text : {u"ertelendi"_s, u" Ertelendi"_s, u"Ertelendi "_s, u"ERTELENDI"_s})
        EXPECT_EQ(fromApi<HearingStatus>(text), HearingStatus::planlandi) << text.toStdString();
    // "I" of the wire value is the ASCII capital, never the Turkish dotted one.
    EXPECT_EQ(fromApi<WorkStatus>(u"Incelemede"_s), WorkStatus::incelemede);
    EXPECT_EQ(fromApi<WorkStatus>(u"İncelemede"_s), WorkStatus::yeni);
    EXPECT_EQ(wireValue(CaseCategory::isHukuku), "IsHukuku");
    EXPECT_EQ(wireValue(WorkStatus::devamEdiyor), "DevamEdiyor");
}

TEST(Enumerations, TebligatStatusHasNoStatusForNoText)
{
    // Absent text gives no status at all, while text that is present but unknown gives bekliyor,
    // as "Tebligat" does below.
    EXPECT_EQ(fromApi<TebligatStatus>(std::optional<QString>()), std::nullopt);
    EXPECT_EQ(fromApi<TebligatStatus>(std::optional<QString>(u"Iade"_s)), TebligatStatus::iade);
    EXPECT_EQ(fromApi<TebligatStatus>(std::optional<QString>(u"Tebligat"_s)), TebligatStatus::bekliyor);
    EXPECT_EQ(fromApi<TebligatStatus>(std::optional<QString>(u""_s)), TebligatStatus::bekliyor);
}

TEST(Enumerations, LabelsAndDescriptions)
{
    // A label need not resemble its member: incelemede is shown as "Onay bekliyor".
    EXPECT_EQ(label(WorkStatus::incelemede), u"Onay bekliyor");
    EXPECT_EQ(label(NotificationType::isGuncellendi), u"Güncelleme");
    EXPECT_EQ(label(UserRole::mutfak), u"Mutfak görevlisi");
    EXPECT_EQ(label(DocumentAccessAction::goruntuleme), u"görüntüledi");
    EXPECT_EQ(label(DocumentSource::yapayZeka), u"Yapay zekâ");
    EXPECT_EQ(label(AiConversationKind::dilekceHazirlama), u"Dilekçe Hazırlama");
    EXPECT_EQ(description(AiConversationKind::belgeInceleme),
              u"Bilirkişi raporu, karar, karşı taraf dilekçesi, ödeme emri gibi bir belgeyi inceler; süreleri, "
              u"gözden kaçabilecek ayrıntıları ve riskleri kanuna dayanarak önem sırasıyla çıkarır.");
    // A label is a normal string: changing a copy leaves the table alone.
    QString copy = label(WorkKind::uyap);
    // QString shares its data until one side writes, so the append must detach the copy and the
    // next label call must still give the old text.
    copy.append(u'!');
    EXPECT_EQ(label(WorkKind::uyap), u"UYAP");
}

TEST(Enumerations, DiagnosticText)
{
    EXPECT_EQ(enumDebugName(UserRole::ortak), u"UserRole.ortak");
    std::ostringstream out;
    out << CourtSyncStatus::kismenBasarili;
    EXPECT_EQ(out.str(), "CourtSyncStatus.kismenBasarili");
    QString text;
    // QDebug puts a blank after what it prints by default, which is why the text is trimmed before
    // comparing.
    QDebug(&text) << AiConversationKind::derinArastirma;
    EXPECT_EQ(text.trimmed(), u"AiConversationKind.derinArastirma");
}

TEST(Enumerations, MembersInDeclarationOrder)
{
    EXPECT_EQ(enumMembers<HearingStatus>.front(), HearingStatus::planlandi);
    EXPECT_EQ(enumMembers<HearingStatus>.back(), HearingStatus::iptal);
    // Index 13 is the fourteenth of 16 members, so inserting a member before it moves it and fails
    // this check.
    EXPECT_EQ(enumMembers<NotificationType>[13], NotificationType::uyapGuncelGerekli);
}

} // namespace
