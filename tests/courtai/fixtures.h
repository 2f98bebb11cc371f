/*
 * Supplies the JSON texts that the court-synchronisation and AI tests decode, as macros that
 * expand to raw string literals. They are macros because the compiler joins neighbouring literals,
 * which lets one record be placed inside another: the user goes into the run and the account,
 * those two into the state, and the citation and attachment into the message and then the
 * conversation. A change to an inner text therefore reaches each answer built from it, and with it
 * the values that records_test expects and the paths that decoding_rules_test names.
 */
#pragma once

// Full answers of the court-synchronisation and AI records: every key present, in the order
// the decoder reads it, with values distinct enough that a field read from the wrong key shows.

#define CX_USER R"({"id": 2, "fullName": "Av. Mehmet Kaya", "role": "Avukat", "title": "Kıdemli Avukat"})"

// The times are written with different offsets on purpose: occurredAt is in UTC and is expected as
// 09:30, while deliveredAt already carries +03:00 and keeps its 09:15. Each piece after the first
// opens with a space inside the raw string, and the commas between keys belong to the JSON, not to
// the macro.
#define CX_EVENT                                                                                             \
    R"({"id": 71, "type": "Tebligat", "title": "Tebligat - 2025/103", "body": "Cevap dilekçesinin tebliği",)"  \
    R"( "occurredAt": "2025-03-01T06:30:00Z", "scheduledAt": "2025-04-10T07:00:00Z",)"                       \
    R"( "location": "Çağlayan Adliyesi, Salon 12", "deliveredAt": "2025-03-03T09:15:00+03:00",)"             \
    R"( "tebligatStatus": "Iade", "isSeen": true, "caseId": 1001, "caseFileNumber": "2025/103",)"             \
    R"( "caseTitle": "İşe iade davası", "courtName": "İstanbul 12. İş Mahkemesi",)"                          \
    R"( "courtFileNumber": "2025/511 E.", "hearingId": 88, "documentId": 907, "barcode": "RR401230097TR",)"   \
    R"( "senderUnit": "İstanbul 12. İş Mahkemesi", "clientName": "Ayşe Kaya",)"                              \
    R"( "createdAt": "2025-03-01T06:31:00Z"})"

// The numbers agree with each other: 61 events at 30 a page fill three pages, so page 2 has a next
// one. Just one event is listed, which is enough to compare with CX_EVENT decoded alone.
#define CX_PAGED_EVENTS R"({"items": [)" CX_EVENT R"(], "page": 2, "pageSize": 30, "totalCount": 61, "hasNextPage": true})"

// externalId is the court name and the court file number of this same link, joined by a bar.
#define CX_LINK                                                                                              \
    R"({"id": 5, "externalId": "İstanbul 12. İş Mahkemesi|2025/511 E.", "courtName": "İstanbul 12. İş Mahkemesi",)" \
    R"( "courtFileNumber": "2025/511 E.", "isManuallyLinked": true, "lastSyncedAt": "2025-03-02T10:00:00Z",)"  \
    R"( "caseId": 1001, "caseFileNumber": "2025/103", "caseTitle": "İşe iade davası",)"                       \
    R"( "clientName": "Ayşe Kaya", "eventCount": 12})"

// The six counters, 48, 6, 11, 2, 1 and 3, all differ, so two of them read from each other's keys
// would show. The closing brace after CX_USER ends the run, as the user brings its own.
#define CX_RUN                                                                                               \
    R"({"id": 9, "provider": "DosyaAktarim", "status": "KismenBasarili", "startedAt": "2025-03-02T08:00:00Z",)" \
    R"( "finishedAt": "2025-03-02T08:04:00Z", "filesSeen": 48, "eventsCreated": 6, "eventsUpdated": 11,)"      \
    R"( "hearingsCreated": 2, "hearingsUpdated": 1, "unmatchedFiles": 3,)"                                    \
    R"( "errorMessage": "2 dosyanın safahatı okunamadı.", "sourceInfo": "uyap_dokum.csv", "triggeredBy": )" CX_USER R"(})"

// tokenPrefix is the first eight characters of the token in CX_TOKEN; change the two together.
// linkedCaseCount is 14 here and 20 in CX_STATE, which tells the account's count from the state's.
#define CX_ACCOUNT                                                                                           \
    R"({"id": 3, "name": "Büro masaüstü", "user": )" CX_USER R"(, "provider": "UygulamaIci",)"               \
    R"( "tokenPrefix": "kvb_7f3a", "isActive": true, "linkedCaseCount": 14,)"                                 \
    R"( "lastSeenAt": "2025-03-02T09:55:00Z", "lastSyncAt": "2025-03-02T07:55:00Z",)"                         \
    R"( "createdAt": "2024-12-01T08:00:00Z"})"

#define CX_STATE                                                                                             \
    R"({"accounts": [)" CX_ACCOUNT R"(], "recentRuns": [)" CX_RUN R"(], "unseenEventCount": 17,)"           \
    R"( "pendingTebligatCount": 4, "linkedCaseCount": 20, "lastSyncAt": "2025-03-02T07:55:00Z"})"

#define CX_TOKEN R"({"account": )" CX_ACCOUNT R"(, "token": "kvb_7f3aq2m9c8r4t6y1w5e3u7i9o2p4"})"

// It has the same six counter names as CX_RUN but other values, 40, 5, 7, 3, 2 and 1, so the two
// records cannot be mistaken for each other in a failed comparison.
#define CX_RESULT                                                                                            \
    R"({"runId": 12, "status": "Basarili", "filesSeen": 40, "eventsCreated": 5, "eventsUpdated": 7,)"         \
    R"( "hearingsCreated": 3, "hearingsUpdated": 2, "unmatchedFiles": 1, "errorMessage": "yok",)"             \
    R"( "warnings": ["Eşleşmeyen dosya: Kartal 2. Asliye Hukuk 2024/803"]})"

// acik is true because an absent key must give a different value for the test to prove that the
// key was read.
#define CX_IZIN R"({"acik": true, "enAzSaniye": 30, "enCokSaniye": 55, "dakikadaEnCok": 1})"

#define AX_TOOL R"({"name": "mevzuat_ara", "description": "Mevzuatta arar.", "isMutating": false})"
// The two ratios lie close together, 0.14 and 0.142, yet remain different doubles, so a swap of
// the daily and the monthly one is caught.
#define AX_USAGE R"({"bugunIstek": 7, "buAyIstek": 142, "gunlukOran": 0.14, "aylikOran": 0.142})"

#define AX_STATUS                                                                                            \
    R"({"enabled": true, "provider": "demo", "model": "kovnel-hukuk-1", "canCreateDocuments": true,)"         \
    R"( "canCreateWork": true, "tools": [)" AX_TOOL R"(], "kullanim": )" AX_USAGE R"(})"

// This shares its id and title with AX_CONVERSATION but has another kind and caseId. Its updatedAt
// shows the same clock time, 08:30, in UTC instead of +01:00, so the expected local times are an
// hour apart.
#define AX_ITEM                                                                                              \
    R"({"id": 41, "title": "Kira artış oranı", "kind": "SozlesmeAnalizi", "caseId": 1004,)"                   \
    R"( "caseFileNumber": "2025/112", "model": "kovnel-hukuk-1", "createdAt": "2025-02-01T08:00:00Z",)"       \
    R"( "updatedAt": "2025-03-02T08:30:00Z", "messageCount": 4})"

#define AX_ATIF R"({"baslangic": 12, "uzunluk": 10, "kanunNo": 6098, "madde": "344", "etiket": "TBK m. 344"})"
// The documentId 7 differs from the 912 of the message around it, so an attachment that took the
// message's document would show.
#define AX_EK R"({"documentId": 7, "fileName": "Kira Sözleşmesi.PDF"})"

#define AX_MESSAGE                                                                                           \
    R"({"id": 301, "role": "Arac", "content": "Artış, TBK m. 344 uyarınca sınırlıdır.",)"                    \
    R"( "toolName": "belge_olustur", "documentId": 912, "documentFileName": "Taslak.docx",)"                  \
    R"( "createdAt": "2025-03-02T08:29:00Z", "link": "/cases/1004", "linkLabel": "Dosyayı aç",)"             \
    R"( "atiflar": [)" AX_ATIF R"(], "ekler": [)" AX_EK R"(]})"

// isleniyor is true since a missing key reads as false.
#define AX_CONVERSATION                                                                                      \
    R"({"id": 41, "title": "Kira artış oranı", "kind": "DilekceHazirlama", "caseId": 1004,)"                  \
    R"( "caseFileNumber": "2025/112", "provider": "demo", "model": "kovnel-hukuk-1",)"                       \
    R"( "createdAt": "2025-02-01T08:00:00Z", "updatedAt": "2025-03-02T08:30:00+01:00",)"                     \
    R"( "messages": [)" AX_MESSAGE R"(], "isleniyor": true})"

// kunye and baslik are the two keys a provision may lack; the other six are listed as required in
// decoding_rules_test.
#define AX_MADDE                                                                                             \
    R"({"etiket": "6098 sayılı Türk Borçlar Kanunu m. 344", "kanunAdi": "Türk Borçlar Kanunu",)"             \
    R"( "kanunNo": 6098, "madde": "344", "metin": "Taraflarca yenilenen kira dönemlerinde…",)"               \
    R"( "kunye": "Resmî Gazete: 4/2/2011, sayı 27836", "adres": "https://www.mevzuat.gov.tr/mevzuat?MevzuatNo=6098",)" \
    R"( "baslik": "Kira bedelinin belirlenmesi"})"
