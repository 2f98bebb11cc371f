/*
 * Builds the enumerations from X-macro lists, so that a member, its wire text and its label stand
 * on one line and can't drift apart. Each list is handed to KOVNEL_SERVER_ENUM with the enum's
 * name and a fallback member, and readEnum in decoding.h then turns a JSON text into a member.
 * Lines carry a member alone, a member with a label, or a label and a description. TebligatStatus
 * alone sets enumAbsentGivesNone, which makes readEnum return an optional for it; that
 * specialisation has to stand before the first use of the trait for that type.
 */
#pragma once

// The vocabulary that the server and the program share. One line per member, in declaration
// order: X(member, label) — the wire value is the member's name with a capital first letter.

#include "app/data/models/server_enum.h"

namespace kovnel {

// The role of an employee account.
#define KOVNEL_USER_ROLE(X)                                                                                  \
    X(ortak, u"Ortak")                                                                                         \
    X(avukat, u"Avukat")                                                                                       \
    X(stajyer, u"Stajyer")                                                                                     \
    X(asistan, u"Asistan")                                                                                     \
    X(mutfak, u"Mutfak görevlisi")
// The last argument is the member used for a text that matches none of the list. Here "Stajyer"
// gives stajyer, while a role this program doesn't know, say "Muhasebe", gives asistan and can't
// be told from a real asistan afterwards. The fallback is named explicitly and need not be the
// first line, so reordering the list doesn't move it. Renaming a member changes the text exchanged
// with the server, since that text is derived from the name; changing a label such as "Mutfak
// görevlisi" touches only what is displayed.
KOVNEL_SERVER_ENUM(UserRole, KOVNEL_USER_ROLE, asistan)

// The status of a work item; also the status filter of work lists.
#define KOVNEL_WORK_STATUS(X)                                                                                \
    X(yeni, u"Yeni")                                                                                           \
    X(devamEdiyor, u"Devam ediyor")                                                                            \
    X(beklemede, u"Beklemede")                                                                                 \
    X(incelemede, u"Onay bekliyor")                                                                            \
    X(tamamlandi, u"Tamamlandı")                                                                               \
    X(iptal, u"İptal")
KOVNEL_SERVER_ENUM(WorkStatus, KOVNEL_WORK_STATUS, yeni)

#define KOVNEL_WORK_PRIORITY(X)                                                                              \
    X(dusuk, u"Düşük")                                                                                         \
    X(normal, u"Normal")                                                                                       \
    X(yuksek, u"Yüksek")                                                                                       \
    X(acil, u"Acil")
KOVNEL_SERVER_ENUM(WorkPriority, KOVNEL_WORK_PRIORITY, normal)

#define KOVNEL_WORK_KIND(X)                                                                                  \
    X(dilekce, u"Dilekçe")                                                                                     \
    X(durusma, u"Duruşma")                                                                                     \
    X(icra, u"İcra")                                                                                           \
    X(arastirma, u"Araştırma")                                                                                 \
    X(evrak, u"Evrak")                                                                                         \
    X(muvekkil, u"Müvekkil")                                                                                   \
    X(uyap, u"UYAP")                                                                                           \
    X(idari, u"İdari")                                                                                         \
    X(mutfak, u"Mutfak")                                                                                       \
    X(diger, u"Diğer")
KOVNEL_SERVER_ENUM(WorkKind, KOVNEL_WORK_KIND, diger)

// The status of a case and of a per-lawyer case count.
#define KOVNEL_CASE_STATUS(X)                                                                                \
    X(aktif, u"Aktif")                                                                                         \
    X(askida, u"Askıda")                                                                                       \
    X(kapandi, u"Kapandı")                                                                                     \
    X(arsivlendi, u"Arşiv")
KOVNEL_SERVER_ENUM(CaseStatus, KOVNEL_CASE_STATUS, aktif)

// The legal field of a case.
#define KOVNEL_CASE_CATEGORY(X)                                                                              \
    X(hukuk, u"Hukuk")                                                                                         \
    X(ceza, u"Ceza")                                                                                           \
    X(icra, u"İcra")                                                                                           \
    X(isHukuku, u"İş hukuku")                                                                                  \
    X(aile, u"Aile")                                                                                           \
    X(ticaret, u"Ticaret")                                                                                     \
    X(idari, u"İdari")                                                                                         \
    X(gayrimenkul, u"Gayrimenkul")                                                                             \
    X(tuketici, u"Tüketici")                                                                                   \
    X(danismanlik, u"Danışmanlık")                                                                             \
    X(diger, u"Diğer")
KOVNEL_SERVER_ENUM(CaseCategory, KOVNEL_CASE_CATEGORY, hukuk)

#define KOVNEL_CLIENT_TYPE(X)                                                                                \
    X(gercekKisi, u"Gerçek kişi")                                                                              \
    X(tuzelKisi, u"Tüzel kişi")
KOVNEL_SERVER_ENUM(ClientType, KOVNEL_CLIENT_TYPE, gercekKisi)

#define KOVNEL_HEARING_STATUS(X)                                                                             \
    X(planlandi, u"Planlandı")                                                                                 \
    X(yapildi, u"Yapıldı")                                                                                     \
    X(ertelendi, u"Ertelendi")                                                                                 \
    X(iptal, u"İptal")
KOVNEL_SERVER_ENUM(HearingStatus, KOVNEL_HEARING_STATUS, planlandi)

// Typed in by hand or taken over from the court portal.
#define KOVNEL_HEARING_SOURCE(X)                                                                             \
    X(elle, u"Elle girildi")                                                                                   \
    X(uyapAktarim, u"UYAP")
KOVNEL_SERVER_ENUM(HearingSource, KOVNEL_HEARING_SOURCE, elle)

#define KOVNEL_NOTIFICATION_TYPE(X)                                                                          \
    X(isAtandi, u"Yeni iş")                                                                                    \
    X(isGuncellendi, u"Güncelleme")                                                                            \
    X(yorum, u"Yorum")                                                                                         \
    X(sureHatirlatma, u"Süre hatırlatma")                                                                      \
    X(onayBekliyor, u"Onay bekliyor")                                                                          \
    X(isTamamlandi, u"Tamamlandı")                                                                             \
    X(durusmaHatirlatma, u"Duruşma")                                                                           \
    X(belgePaylasildi, u"Belge geldi")                                                                         \
    X(belgeEklendi, u"Belge eklendi")                                                                          \
    X(tebligat, u"Tebligat")                                                                                   \
    X(durusmaGuncellendi, u"Duruşma günü")                                                                     \
    X(kararCikti, u"Karar")                                                                                    \
    X(dosyaHareketi, u"Dosya hareketi")                                                                        \
    X(uyapGuncelGerekli, u"UYAP güncellemesi gerekiyor")                                                       \
    X(buroKapatildi, u"Büro kapatıldı")                                                                        \
    X(aiBildirimi, u"AI bildirimi")
KOVNEL_SERVER_ENUM(NotificationType, KOVNEL_NOTIFICATION_TYPE, isGuncellendi)

// The kind of a line of a work item's history; the server words the line itself, so there is
// no label.
#define KOVNEL_ACTIVITY_TYPE(X)                                                                              \
    X(olusturuldu)                                                                                             \
    X(atandi)                                                                                                  \
    X(durumDegisti)                                                                                            \
    X(tarihDegisti)                                                                                            \
    X(oncelikDegisti)                                                                                          \
    X(yorumEklendi)                                                                                            \
    X(tamamlandi)                                                                                              \
    X(onaylandi)                                                                                               \
    X(reddedildi)                                                                                              \
    X(guncellendi)                                                                                             \
    X(sureKaydi)
KOVNEL_SERVER_ENUM(ActivityType, KOVNEL_ACTIVITY_TYPE, guncellendi)

#define KOVNEL_DOCUMENT_KIND(X)                                                                              \
    X(dilekce, u"Dilekçe")                                                                                     \
    X(karar, u"Karar")                                                                                         \
    X(tebligat, u"Tebligat")                                                                                   \
    X(sozlesme, u"Sözleşme")                                                                                   \
    X(vekaletname, u"Vekaletname")                                                                             \
    X(kimlik, u"Kimlik / sicil")                                                                               \
    X(bilirkisi, u"Bilirkişi raporu")                                                                          \
    X(fotograf, u"Fotoğraf")                                                                                   \
    X(tablo, u"Tablo / hesap")                                                                                 \
    X(makbuz, u"Makbuz / fatura")                                                                              \
    X(kayit, u"Ses kaydı")                                                                                     \
    X(icra, u"İcra evrakı")                                                                                    \
    X(diger, u"Diğer")
KOVNEL_SERVER_ENUM(DocumentKind, KOVNEL_DOCUMENT_KIND, diger)

// How a document entered the system.
#define KOVNEL_DOCUMENT_SOURCE(X)                                                                            \
    X(yukleme, u"Yüklendi")                                                                                    \
    X(kamera, u"Kamera")                                                                                       \
    X(uyapAktarim, u"UYAP")                                                                                    \
    X(yapayZeka, u"Yapay zekâ")
KOVNEL_SERVER_ENUM(DocumentSource, KOVNEL_DOCUMENT_SOURCE, yukleme)

// One action in a document's access log; the label is a past-tense verb that follows the
// person's name.
#define KOVNEL_DOCUMENT_ACCESS_ACTION(X)                                                                     \
    X(yukleme, u"yükledi")                                                                                     \
    X(goruntuleme, u"görüntüledi")                                                                             \
    X(indirme, u"indirdi")                                                                                     \
    X(paylasim, u"paylaştı")                                                                                   \
    X(silme, u"kaldırdı")
KOVNEL_SERVER_ENUM(DocumentAccessAction, KOVNEL_DOCUMENT_ACCESS_ACTION, goruntuleme)

// The kind of an event read from the court portal.
#define KOVNEL_COURT_EVENT_TYPE(X)                                                                           \
    X(durusma, u"Duruşma")                                                                                     \
    X(karar, u"Karar")                                                                                         \
    X(araKarar, u"Ara karar")                                                                                  \
    X(tebligat, u"Tebligat")                                                                                   \
    X(evrak, u"Evrak")                                                                                         \
    X(kesif, u"Keşif")                                                                                         \
    X(dosyaDurumu, u"Dosya durumu")                                                                            \
    X(islem, u"İşlem")
KOVNEL_SERVER_ENUM(CourtEventType, KOVNEL_COURT_EVENT_TYPE, islem)

// The state of a service of documents among court events. An absent text means no status at
// all; an unknown one is still a pending service.
#define KOVNEL_TEBLIGAT_STATUS(X)                                                                            \
    X(bekliyor, u"Tebliğ bekliyor")                                                                            \
    X(teblig, u"Tebliğ edildi")                                                                                \
    X(iade, u"İade")
KOVNEL_SERVER_ENUM(TebligatStatus, KOVNEL_TEBLIGAT_STATUS, bekliyor)
template<>
inline constexpr bool enumAbsentGivesNone<TebligatStatus> = true;

// Where a merged calendar item comes from.
#define KOVNEL_CALENDAR_EVENT_SOURCE(X)                                                                      \
    X(durusma, u"Duruşma")                                                                                     \
    X(isTeslimi, u"İş teslimi")                                                                                \
    X(randevu, u"Randevu")
// The wire text follows the member's name and not its label: isTeslimi travels as "IsTeslimi"
// although it is shown as "İş teslimi". A source that matches no line is taken as randevu, so an
// item of a new kind still decodes and is labelled as an appointment. A source added on the server
// therefore needs its own line here before it can be told apart. The entry kinds that follow are
// declared without a fallback, because they are sent and not read back, so there is no unknown
// text to map.
KOVNEL_SERVER_ENUM(CalendarEventSource, KOVNEL_CALENDAR_EVENT_SOURCE, randevu)

// The kind of an appointment made in the calendar's entry form; only ever sent.
#define KOVNEL_CALENDAR_ENTRY_KIND(X)                                                                        \
    X(muvekkilGorusmesi, u"Müvekkil görüşmesi")                                                                \
    X(toplanti, u"Toplantı")                                                                                   \
    X(adliyeIsi, u"Adliye işi")                                                                                \
    X(hatirlatma, u"Hatırlatma")                                                                               \
    X(izin, u"İzin")                                                                                           \
    X(diger, u"Diğer")
KOVNEL_SENT_ONLY_ENUM(CalendarEntryKind, KOVNEL_CALENDAR_ENTRY_KIND)

// The way court data reached the office.
#define KOVNEL_COURT_SYNC_PROVIDER(X)                                                                        \
    X(uyapKoprusu, u"Ofis bilgisayarı")                                                                        \
    X(dosyaAktarim, u"Yüklenen liste")                                                                         \
    X(elle, u"Elle giriş")                                                                                     \
    X(uygulamaIci, u"Uygulama içinden")
KOVNEL_SERVER_ENUM(CourtSyncProvider, KOVNEL_COURT_SYNC_PROVIDER, uyapKoprusu)

// The outcome of one court synchronisation run.
#define KOVNEL_COURT_SYNC_STATUS(X)                                                                          \
    X(devamEdiyor, u"Sürüyor")                                                                                 \
    X(basarili, u"Başarılı")                                                                                   \
    X(kismenBasarili, u"Kısmen başarılı")                                                                      \
    X(hatali, u"Hatalı")
KOVNEL_SERVER_ENUM(CourtSyncStatus, KOVNEL_COURT_SYNC_STATUS, devamEdiyor)

// The author of a message in an AI conversation.
#define KOVNEL_AI_MESSAGE_ROLE(X)                                                                            \
    X(kullanici, u"Siz")                                                                                       \
    X(asistan, u"Asistan")                                                                                     \
    X(arac, u"Araç")                                                                                           \
    X(sistem, u"Sistem")
KOVNEL_SERVER_ENUM(AiMessageRole, KOVNEL_AI_MESSAGE_ROLE, asistan)

// The kind of an AI conversation, with the description shown beside it.
#define KOVNEL_AI_CONVERSATION_KIND(X)                                                                       \
    X(genel, u"Genel Sohbet",                                                                                  \
      u"Sorun sorun; dosya, müvekkil ve iş verinizle birlikte mevzuata da bakar.")                             \
    X(derinArastirma, u"Derin Araştırma",                                                                      \
      u"Mevzuatı ve Yargıtay/BAM içtihatlarını tarar, kararları okuyup kaynaklı rapor çıkarır.")               \
    X(dilekceHazirlama, u"Dilekçe Hazırlama",                                                                  \
      u"Kanun maddelerini ve emsal kararları okuyup dilekçe taslağı yazar.")                                   \
    X(dilekceAnalizi, u"Dilekçe Analizi",                                                                      \
      u"Var olan dilekçeyi içtihatla sınar; eksik, riskli ve süre sorunlarını çıkarır.")                       \
    X(sozlesmeHazirlama, u"Sözleşme Hazırlama",                                                                \
      u"Emredici hükümleri okuyup talebinize göre sözleşme taslağı yazar.")                                    \
    X(sozlesmeAnalizi, u"Sözleşme Analizi",                                                                    \
      u"Sözleşmeyi inceler; riskli maddeleri mahkemelerin bakışıyla birlikte işaretler.")                       \
    X(arama, u"Arama", u"Dosya, müvekkil, belgede ve içtihatta hızlı arama yapar.")                            \
    X(ozetleme, u"Özetleme",                                                                                   \
      u"Dosyayı ya da belgeyi okur; taraflar, talepler, kritik tarihler ve sıradaki adımla özetler.")          \
    X(belgeInceleme, u"Belge İnceleme",                                                                        \
      u"Bilirkişi raporu, karar, karşı taraf dilekçesi, ödeme emri gibi bir belgeyi inceler; süreleri, "       \
      u"gözden kaçabilecek ayrıntıları ve riskleri kanuna dayanarak önem sırasıyla çıkarır.")
KOVNEL_SERVER_ENUM(AiConversationKind, KOVNEL_AI_CONVERSATION_KIND, genel)

} // namespace kovnel
