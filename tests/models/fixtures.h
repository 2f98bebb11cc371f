/*
 * Supplies JSON answers as string literals that the record tests decode. Small records are macros
 * of their own, and larger ones place them between pieces of text, which the compiler joins into
 * one literal. The same person, case row, work item or hearing therefore appears alone and nested,
 * and a test can compare the nested record with one decoded by itself. Changing a shared macro
 * changes the answers that contain it as well as the expected values in the tests. Each line
 * closes its own raw literal before the backslash, since a line break inside a raw string would
 * become part of the text.
 */
#pragma once

// Full answers of every record: each key of the record present, in the order the decoder
// reads them, with values distinct enough that a field read from the wrong key shows.

#define FX_USER R"({"id": 5, "fullName": "Av. Ayşe Yılmaz", "role": "Avukat", "title": "Kıdemli avukat"})"
// The second person has no title, so decoding gives an empty optional there. Records with two
// people use ids 5 and 6 so that swapped roles show.
#define FX_USER2 R"({"id": 6, "fullName": "Can Öztürk", "role": "Ortak"})"

#define FX_APP_USER                                                                                          \
    R"({"id": 7, "fullName": "Av. Ayşe Yılmaz", "email": "ayse@buro.example", "role": "Ortak",)"              \
    R"( "isActive": false, "mustChangePassword": true, "createdAt": "2025-03-01T09:30:00Z",)"                 \
    R"( "title": "Kurucu ortak", "phone": "+90 212 555 00 00", "barNumber": "İstanbul 12345",)"                \
    R"( "lastLoginAt": "2025-03-02T08:00:00.250+01:00", "invitePending": true,)"                              \
    R"( "yapayZekaRizasi": "2025-01-15T10:00:00Z", "platformSahibi": true})"

// Keep the blank between a closing quote and a macro name: without it the compiler reads the name
// as a literal suffix and does not expand it. The text after FX_USER starts with a comma because
// the macro ends with its own closing brace.
#define FX_CASE_LIST_ITEM                                                                                    \
    R"({"id": 101, "fileNumber": "2025/14", "title": "Kira alacağı", "category": "IsHukuku",)"                \
    R"( "status": "Askida", "clientName": "Mehmet Demir", "clientId": 33,)"                                   \
    R"( "openedAt": "2025-02-10T07:00:00Z", "openWorkCount": 3, "responsibleLawyer": )" FX_USER               \
    R"(, "courtName": "İstanbul 3. Asliye Hukuk", "nextHearingAt": "2025-04-01T10:30:00+03:00"})"

// The figures agree with each other: two pages of 25 cover 50 of 51 entries, so one more page
// follows. Page 2 also differs from the default of 1.
#define FX_PAGED_CASES R"({"items": [)" FX_CASE_LIST_ITEM R"(], "page": 2, "pageSize": 25, "totalCount": 51, "hasNextPage": true})"

// The last sync at 21:00 UTC is midnight of the next day at UTC+3, so a conversion that loses the
// day shows up.
#define FX_HEARING                                                                                           \
    R"({"id": 301, "caseId": 101, "caseFileNumber": "2025/14", "caseTitle": "Kira alacağı",)"                 \
    R"( "clientName": "Mehmet Demir", "title": "Ön inceleme", "scheduledAt": "2025-04-01T07:30:00Z",)"        \
    R"( "status": "Ertelendi", "location": "Çağlayan Adliyesi", "attendingLawyer": )" FX_USER                 \
    R"(, "notes": "Tanık listesi", "source": "UyapAktarim", "isManuallyEdited": true,)"                       \
    R"( "lastSyncedAt": "2025-03-30T21:00:00Z"})"

// Person 5 is the one assigned and person 6 the one assigning.
#define FX_WORK_ITEM                                                                                         \
    R"({"id": 201, "code": "IS-201", "title": "Dilekçe yaz", "kind": "Dilekce", "priority": "Acil",)"         \
    R"( "status": "DevamEdiyor", "isOverdue": true, "assignedTo": )" FX_USER R"(, "assignedBy": )" FX_USER2   \
    R"(, "requiresApproval": true, "commentCount": 4, "createdAt": "2025-03-01T06:00:00Z",)"                  \
    R"( "updatedAt": "2025-03-02T06:00:00Z", "dueAt": "2025-03-05T15:00:00Z", "caseId": 101,)"                \
    R"( "caseFileNumber": "2025/14", "caseTitle": "Kira alacağı", "clientName": "Mehmet Demir"})"

// The ids 102 and 34 differ from those of the list row, 101 and 33. The nested work item and
// hearing still name case 101; the tests compare them with their own fixtures, not with this
// parent.
#define FX_CASE_DETAIL                                                                                       \
    R"({"id": 102, "fileNumber": "2025/15", "title": "İşçilik alacağı", "category": "Ceza",)"                 \
    R"( "status": "Kapandi", "clientId": 34, "clientName": "Deniz Kaya", "openedAt": "2025-01-05T08:00:00Z",)" \
    R"( "workItems": [)" FX_WORK_ITEM R"(], "hearings": [)" FX_HEARING R"(], "responsibleLawyer": )" FX_USER   \
    R"(, "courtName": "Ankara 2. İş Mahkemesi", "courtFileNumber": "2025/88 E.", "opposingParty": "ABC A.Ş.",)" \
    R"( "description": "Fazla mesai", "closedAt": "2025-06-30T12:00:00Z"})"

// Both type and isActive differ from their defaults, gercekKisi and true, so a key that was not
// read shows.
#define FX_CLIENT_LIST_ITEM                                                                                  \
    R"({"id": 33, "fullName": "Mehmet Demir", "type": "TuzelKisi", "isActive": false, "activeCaseCount": 2,)" \
    R"( "phone": "0532 000 00 00", "email": "mehmet@example.com"})"

// 22:00 UTC on the last day of 2024 falls in 2025 at UTC+3, which moves day, month and year
// together.
#define FX_CLIENT_DETAIL                                                                                     \
    R"({"id": 33, "fullName": "Mehmet Demir", "type": "TuzelKisi", "isActive": false,)"                       \
    R"( "createdAt": "2024-12-31T22:00:00Z", "cases": [)" FX_CASE_LIST_ITEM R"(],)"                           \
    R"( "identityNumber": "12345678901", "phone": "0532 000 00 00", "email": "mehmet@example.com",)"          \
    R"( "address": "Kadıköy, İstanbul", "contactPerson": "Zeynep Ak", "notes": "Eski müvekkil",)"             \
    R"( "createdBy": )" FX_USER R"(})"

// True and false alternate through the seven keys, so swapping two neighbours changes the result.
#define FX_WORK_ABILITIES                                                                                    \
    R"({"canEdit": true, "canChangeStatus": false, "canReassign": true, "canApprove": false,)"                \
    R"( "canComment": true, "canLogTime": false, "canDelete": true})"
#define FX_WORK_COMMENT R"({"id": 1, "author": )" FX_USER2 R"(, "body": "Taslak hazır", "createdAt": "2025-03-02T10:00:00Z"})"
// The actor comes last and may be missing in a real answer; the smallest activity in the tests has
// none.
#define FX_WORK_ACTIVITY                                                                                     \
    R"({"id": 2, "type": "DurumDegisti", "description": "Durum değişti", "createdAt": "2025-03-02T11:00:00Z",)" \
    R"( "actor": )" FX_USER R"(})"
// The work date has no time and no offset; the tests expect local midnight of that day.
#define FX_TIME_ENTRY R"({"id": 3, "user": )" FX_USER R"(, "minutes": 45, "workDate": "2025-03-03", "note": "Araştırma"})"

// Each of the three lists has exactly one entry. The minutes differ everywhere, 90 spent, 120
// estimated and 45 in the time entry, so one cannot pass for another.
#define FX_WORK_ITEM_DETAIL                                                                                  \
    R"({"id": 202, "code": "IS-202", "title": "Bilirkişi raporuna itiraz", "kind": "Arastirma",)"             \
    R"( "priority": "Yuksek", "status": "Incelemede", "isOverdue": true, "assignedTo": )" FX_USER             \
    R"(, "assignedBy": )" FX_USER2 R"(, "requiresApproval": true, "spentMinutes": 90, "isArchived": false,)"  \
    R"( "createdAt": "2025-03-01T06:00:00Z", "updatedAt": "2025-03-02T06:00:00Z", "comments": [)"             \
    FX_WORK_COMMENT R"(], "activities": [)" FX_WORK_ACTIVITY R"(], "timeEntries": [)" FX_TIME_ENTRY           \
    R"(], "abilities": )" FX_WORK_ABILITIES R"(, "description": "Rapor eksik", "dueAt": "2025-03-07T14:00:00Z",)" \
    R"( "reminderAt": "2025-03-06T06:00:00Z", "caseId": 101, "caseFileNumber": "2025/14",)"                   \
    R"( "caseTitle": "Kira alacağı", "clientName": "Mehmet Demir", "approvedBy": )" FX_USER2                  \
    R"(, "estimatedMinutes": 120, "startedAt": "2025-03-01T07:00:00Z", "completedAt": "2025-03-04T16:00:00Z",)" \
    R"( "approvedAt": "2025-03-04T17:00:00Z"})"

// The three linked ids are all different, so a work item, case or document id read from the wrong
// key fails.
#define FX_NOTIFICATION                                                                                      \
    R"({"id": 900, "type": "BelgePaylasildi", "title": "Belge", "body": "Size bir belge paylaşıldı",)"        \
    R"( "isRead": true, "createdAt": "2025-03-03T09:00:00Z", "workItemId": 201, "caseId": 101, "documentId": 55})"

#define FX_MY_WORK R"({"openCount": 4, "dueTodayCount": 1, "overdueCount": 2, "inReviewCount": 3, "completedLast7Days": 9})"
#define FX_STATUS_COUNT R"({"status": "Yeni", "count": 3})"
// The five counts are all different, and overdueCount comes before dueTodayCount, the reverse of
// their order in FX_MY_WORK.
#define FX_TEAM_WORKLOAD                                                                                     \
    R"({"user": )" FX_USER R"(, "openCount": 5, "overdueCount": 1, "dueTodayCount": 2, "inReviewCount": 3,)"  \
    R"( "completedLast30Days": 17})"
// Six different totals come first, then one status row and one workload row.
#define FX_OFFICE                                                                                            \
    R"({"openWorkCount": 40, "overdueWorkCount": 4, "unassignedReviewCount": 2, "activeCaseCount": 61,)"      \
    R"( "activeClientCount": 35, "hearingsNext7Days": 6, "byStatus": [)" FX_STATUS_COUNT                      \
    R"(], "teamWorkload": [)" FX_TEAM_WORKLOAD R"(]})"
// The same work item fills both urgentWork and awaitingMyApproval.
#define FX_DASHBOARD                                                                                         \
    R"({"mine": )" FX_MY_WORK R"(, "urgentWork": [)" FX_WORK_ITEM R"(], "awaitingMyApproval": [)" FX_WORK_ITEM \
    R"(], "upcomingHearings": [)" FX_HEARING R"(], "unreadNotificationCount": 4, "office": )" FX_OFFICE R"(})"

#define FX_CASE_STATUS_COUNT R"({"status": "Arsivlendi", "count": 8})"
// The count inside casesByStatus is 8, a value that none of the seven outer counts has.
#define FX_LAWYER_OVERVIEW                                                                                   \
    R"({"lawyer": )" FX_USER R"(, "activeCaseCount": 12, "totalCaseCount": 30, "casesByStatus": [)"           \
    FX_CASE_STATUS_COUNT R"(], "openWorkCount": 7, "overdueWorkCount": 2, "inReviewCount": 1,)"               \
    R"( "upcomingHearingCount": 3, "unseenCourtEventCount": 4, "nextHearingAt": "2025-04-01T07:30:00Z",)"     \
    R"( "nextHearingTitle": "Ön inceleme"})"
#define FX_HESAP_SILME R"({"buroKapanir": true, "buroAdi": "Yılmaz Hukuk", "digerKullanici": 3})"

// Case, work item, client and hearing have the ids 101, 201, 33 and 301, all different. The size
// text agrees with the bytes: 20480 / 1024 = 20.
#define FX_DOCUMENT_ITEM                                                                                     \
    R"({"id": 55, "fileName": "dilekce.pdf", "extension": "pdf", "contentType": "application/pdf",)"          \
    R"( "sizeBytes": 20480, "sizeText": "20 KB", "kind": "Bilirkisi", "source": "YapayZeka", "uploadedBy": )"  \
    FX_USER R"(, "createdAt": "2025-03-03T08:00:00Z", "shareCount": 2, "isIncoming": true, "isUnseen": true,)" \
    R"( "canPreview": true, "description": "Rapor", "caseId": 101, "caseFileNumber": "2025/14",)"             \
    R"( "caseTitle": "Kira alacağı", "workItemId": 201, "workItemTitle": "Dilekçe yaz", "clientId": 33,)"     \
    R"( "clientName": "Mehmet Demir", "hearingId": 301})"
#define FX_DOCUMENT_ABILITIES R"({"canDownload": true, "canShare": true, "canDelete": false, "canSeeAccessLog": true})"
// The action is not goruntuleme, the value given for missing or unknown text, so the test can tell
// that the key was read.
#define FX_DOCUMENT_ACCESS R"({"user": )" FX_USER2 R"(, "action": "Indirme", "createdAt": "2025-03-04T08:00:00Z"})"
// The receiver is person 6 and the sender person 5, and seenAt is three hours after createdAt, so
// swapping either pair shows.
#define FX_DOCUMENT_SHARE                                                                                    \
    R"({"id": 8, "sharedWith": )" FX_USER2 R"(, "sharedBy": )" FX_USER                                        \
    R"(, "createdAt": "2025-03-03T09:00:00Z", "note": "Bakar mısın?", "seenAt": "2025-03-03T12:00:00Z"})"
#define FX_DOCUMENT_DETAIL                                                                                   \
    R"({"document": )" FX_DOCUMENT_ITEM R"(, "shares": [)" FX_DOCUMENT_SHARE R"(], "accessLog": [)"           \
    FX_DOCUMENT_ACCESS R"(], "abilities": )" FX_DOCUMENT_ABILITIES R"(})"
// The extensions have one, no and two leading dots, to show that exactly one dot is removed:
// "..udf" becomes ".udf". The size of 50 differs from the default of 25.
#define FX_DOCUMENT_LIMITS R"({"maxFileSizeMb": 50, "allowedExtensions": [".pdf", "docx", "..udf"]})"
#define FX_USER_DOCUMENT_ACTIVITY                                                                            \
    R"({"user": )" FX_USER R"(, "uploadedCount": 4, "accessedCount": 9, "sharedOutCount": 2,)"                \
    R"( "receivedCount": 3, "lastActivityAt": "2025-03-04T08:00:00Z"})"

// The event is marked as all-day although it ends an hour after it starts, so the flag has to come
// from its key and not from the times.
#define FX_CALENDAR_EVENT                                                                                    \
    R"({"sourceId": 301, "source": "Durusma", "title": "Ön inceleme", "description": "Duruşma salonu 4",)"    \
    R"( "startsAt": "2025-04-01T07:30:00Z", "endsAt": "2025-04-01T08:30:00Z", "isAllDay": true,)"             \
    R"( "location": "Çağlayan", "owner": )" FX_USER R"(, "caseId": 101, "caseFileNumber": "2025/14",)"        \
    R"( "clientName": "Mehmet Demir", "statusLabel": "Ertelendi", "fromCourtSync": true, "isOverdue": true})"
#define FX_CALENDAR_VIEW                                                                                     \
    R"({"from": "2025-04-01T00:00:00+03:00", "to": "2025-04-30T23:59:59+03:00", "owner": )" FX_USER           \
    R"(, "events": [)" FX_CALENDAR_EVENT R"(]})"
#define FX_CALENDAR_FEED                                                                                     \
    R"({"url": "https://ofis.example/takvim/abc.ics", "createdAt": "2025-01-01T00:00:00Z",)"                  \
    R"( "lastAccessedAt": "2025-03-01T05:00:00Z"})"
// Owner and viewer are different people, and canEdit is true because a missing key gives false.
#define FX_CALENDAR_SHARE                                                                                    \
    R"({"id": 4, "owner": )" FX_USER R"(, "viewer": )" FX_USER2 R"(, "canEdit": true,)"                       \
    R"( "createdAt": "2025-02-01T00:00:00Z"})"
// The same share stands in both lists, so the tests can compare each list with one decoded share.
#define FX_CALENDAR_SHARING R"({"sharedByMe": [)" FX_CALENDAR_SHARE R"(], "sharedWithMe": [)" FX_CALENDAR_SHARE R"(]})"

#define FX_SEARCH_HIT R"({"tur": "dosya", "id": 101, "baslik": "2025/14", "altBaslik": "Kira alacağı", "ikincil": "Aktif"})"
// Five lists hold the same hit, which lets one loop check them all.
#define FX_SEARCH_RESULTS                                                                                    \
    R"({"dosyalar": [)" FX_SEARCH_HIT R"(], "muvekkiller": [)" FX_SEARCH_HIT R"(], "belgeler": [)"            \
    FX_SEARCH_HIT R"(], "isler": [)" FX_SEARCH_HIT R"(], "mevzuat": [)" FX_SEARCH_HIT R"(]})"
#define FX_GAZETTE_ITEM                                                                                      \
    R"({"bolum": "YÜRÜTME VE İDARE BÖLÜMÜ", "tur": "Yönetmelik", "baslik": "Bir Yönetmelik",)"                \
    R"( "adres": "https://www.resmigazete.gov.tr/eskiler/2025/03/20250301-1.htm", "mukerrer": true})"
// The date is a bare day without an offset, the form in which a careless conversion could move it
// to the day before.
#define FX_GAZETTE                                                                                           \
    R"({"tarih": "2025-03-01", "sayi": 32828, "adres": "https://www.resmigazete.gov.tr/eskiler/2025/03/20250301.htm",)" \
    R"( "bulundu": true, "kalemler": [)" FX_GAZETTE_ITEM R"(]})"
// The flag is false here because a missing okunabilir gives true.
#define FX_GAZETTE_TEXT R"({"adres": "https://www.resmigazete.gov.tr/x.htm", "metin": "Madde 1", "okunabilir": false})"
