/*
 * Builds the requests that start an assistant conversation from a case or a document, and the two
 * pickers that complete them. A case action either carries a fixed prompt or first asks for a
 * petition type; the result goes into an AiLaunch that openAi takes over. Both pickers are
 * coroutines around AiOverlay::run: a tapped row finishes the overlay, and a dismissal comes back
 * as nullopt, which ends the task without a launch. The tables of actions and petitions are
 * static, so rows and groups can point into them.
 */
#include "app/features/ai/ai_tasks.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/provider.h"
#include "app/data/ai/ai_launch.h"
#include "app/data/api/api_client.h"
#include "app/data/case_providers.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_overlay.h"
#include "app/features/ai/ai_widgets.h"
#include "app/core/text_limits.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

constexpr AppIcon kTaskSummarize{0xf071, "summarize"};
constexpr AppIcon kTaskEditNote{0xe745, "edit_note"};
constexpr AppIcon kTaskTravelExplore{0xe2db, "travel_explore"};
constexpr AppIcon kTaskLightbulb{0xe0f0, "lightbulb"};
constexpr AppIcon kTaskNote{0xe26c, "notes"};

// Rethrows the stored exception so that its type can pick the text: an AppError brings its own
// message, another std::exception its what(), and anything else a general sentence. The pointer
// must not be null, which std::rethrow_exception requires; showCases calls it only for a value in
// error.
QString taskFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"Beklenmeyen bir hata oluştu."_s;
    }
}

KitText *aiTaskSheetTitle(const QString &text, QWidget *parent)
{
    auto *title = new KitText(text, AppText::heading.withSize(22), parent);
    title->setMaxLines(2);
    return title;
}

} // namespace

// The table is built on the first call and the reference stays valid afterwards. An entry needs
// either a prompt or the petition picker flag: "Dilekçe yaz" has no prompt because runCaseAiAction
// takes its message from the picker.
const std::vector<CaseAiAction> &caseAiActions()
{
    static const std::vector<CaseAiAction> actions{
        {u"Dosyayı özetle"_s, kTaskSummarize, AiConversationKind::ozetleme, u"Bu dosyayı özetle."_s, false},
        {u"Dilekçe yaz"_s, kTaskEditNote, AiConversationKind::dilekceHazirlama, std::nullopt, true},
        {u"Süreleri çıkar"_s, AiIcons::timer, AiConversationKind::genel,
         u"Bu dosyadaki tebligat ve karar tarihlerinden işleyen süreleri çıkar. Her biri için son günü yaz ve "
         u"kaçırılmış bir süre olup olmadığını söyle."_s,
         false},
        {u"Duruşmaya hazırlan"_s, AiIcons::gavel, AiConversationKind::genel,
         u"Sıradaki duruşma için hazırlık notu çıkar: gündem, eksik belge ve deliller, hâkimin sorabileceği sorular "
         u"ve dikkat edilecek noktalar."_s,
         false},
        {u"Emsal karar bul"_s, kTaskTravelExplore, AiConversationKind::derinArastirma,
         u"Bu dosyadaki uyuşmazlıkla ilgili emsal Yargıtay ve Bölge Adliye kararlarını araştır."_s, false},
    };
    return actions;
}

// The order matters twice: groups appear in the order of their first entry, and an entry's
// position becomes part of its row's object name, so inserting in the middle renumbers the rows
// after it. The group texts must equal the headings chosen in petitionGroups, or the case's own
// group is no longer moved to the front.
const std::vector<PetitionType> &petitionTypes()
{
    static const std::vector<PetitionType> types{
        {u"Cevap dilekçesi"_s, u"Açılan davaya karşı ilk savunma. Tebliğden itibaren 2 hafta."_s, u"Hukuk"_s},
        {u"Cevaba cevap dilekçesi (replik)"_s, u"Karşı tarafın cevap dilekçesine yanıt."_s, u"Hukuk"_s},
        {u"İkinci cevap dilekçesi (düplik)"_s, u"Karşı tarafın replik dilekçesine yanıt."_s, u"Hukuk"_s},
        {u"Bilirkişi raporuna itiraz"_s, u"Rapordaki hata ve eksikleri gösterir. Tebliğden itibaren 2 hafta."_s, u"Hukuk"_s},
        {u"Beyan dilekçesi"_s, u"Ara karara, tebligata ya da karşı tarafın dilekçesine beyan."_s, u"Hukuk"_s},
        {u"Islah dilekçesi"_s, u"Talebi artırmak ya da iddiayı değiştirmek için."_s, u"Hukuk"_s},
        {u"Delil ve tanık listesi"_s, u"Dayanılan delilleri ve tanıkları bildirir."_s, u"Hukuk"_s},
        {u"İhtiyati tedbir talebi"_s, u"Dava sürerken hakkın korunması için geçici önlem."_s, u"Hukuk"_s},
        {u"Dava dilekçesi"_s, u"Yeni bir dava açmak için."_s, u"Hukuk"_s},
        {u"İstinaf dilekçesi"_s, u"İlk derece kararına karşı Bölge Adliyeye başvuru. Tebliğden itibaren 2 hafta."_s,
         u"Kanun yolu"_s},
        {u"Temyiz dilekçesi"_s, u"Bölge Adliye kararına karşı Yargıtaya başvuru. Tebliğden itibaren 2 hafta."_s,
         u"Kanun yolu"_s},
        {u"Ödeme emrine itiraz"_s, u"İcra takibine borçlu itirazı. Tebliğden itibaren 7 gün."_s, u"İcra"_s},
        {u"İhtiyati haciz talebi"_s, u"Alacağı güvenceye almak için borçlunun malına geçici haciz."_s, u"İcra"_s},
        {u"İptal davası dilekçesi"_s, u"İdari işlemin iptali. Genel süre 60 gün."_s, u"İdare"_s},
        {u"Suç duyurusu"_s, u"Savcılığa şikâyet ve suç bildirimi."_s, u"Ceza"_s},
        {u"Karara itiraz (ceza)"_s, u"Hâkimlik ve mahkeme kararlarına itiraz."_s, u"Ceza"_s},
        {u"İhtarname"_s, u"Karşı tarafa noter aracılığıyla resmî uyarı."_s, u"Diğer"_s},
    };
    return types;
}

// With a case the name stands inside the sentence and is lowercased: "Cevap dilekçesi" gives "Bu
// dosya için cevap dilekçesi taslağı hazırla." Without one the name opens the sentence and keeps
// its capital, and the assistant is told to ask for the facts first, as there is no case to take
// them from.
QString petitionRequest(const PetitionType &type, bool hasCase)
{
    if (hasCase)
        return u"Bu dosya için "_s + Fmt::lowerTr(type.name) + u" taslağı hazırla."_s;
    return type.name + u" taslağı hazırlamak istiyorum. Önce gerekli bilgileri bana sor."_s;
}

// Speaks of "this case", so it only makes sense where a case is attached. The picker returns it
// like any petition request; its caller cannot tell the two apart and does not need to.
QString petitionSuggestionRequest()
{
    return u"Bu dosyanın şu anki aşamasına bakarak hangi dilekçeyi yazmam gerektiğini öner, gerekçesini kısaca "
           u"söyle. Onaylarsam taslağı yaz."_s;
}

// Sorts the petition types under their headings, with the group that fits the case first. For an
// icra case the order is İcra, Hukuk, Kanun yolu, İdare, Ceza, Diğer; without a category, or with
// one not handled here, Hukuk leads. The pointers refer to the static table and stay valid after
// the return.
std::vector<std::pair<QString, std::vector<const PetitionType *>>> petitionGroups(std::optional<CaseCategory> category)
{
    QString first = u"Hukuk"_s;
    if (category == CaseCategory::icra)
        first = u"İcra"_s;
    else if (category == CaseCategory::ceza)
        first = u"Ceza"_s;
    else if (category == CaseCategory::idari)
        first = u"İdare"_s;
    // The leading group is entered empty, which fixes its place before the table is walked; its
    // types then join it wherever they stand in the table.
    std::vector<std::pair<QString, std::vector<const PetitionType *>>> groups{{first, {}}};
    // Must be a reference: the address of a copy would dangle after each round.
    for (const PetitionType &type : petitionTypes()) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == type.group; });
        if (it == groups.end())
            groups.push_back({type.group, {&type}});
        else
            it->second.push_back(&type);
    }
    // Drops the leading group when no type carries its heading, so that no bare heading is shown.
    std::erase_if(groups, [](const auto &g) { return g.second.empty(); });
    return groups;
}

// Returns the finished request text rather than the type, so a chosen petition and the suggestion
// take the same path. The category only changes the order of the groups; hasCase changes the
// wording of the requests.
QCoro::Task<std::optional<QString>> showPetitionPicker(QWidget *context, bool offerSuggestion,
                                                       std::optional<CaseCategory> category, bool hasCase)
{
    auto *sheet = new AiOverlay(context, AiOverlay::Placement::sheet, 640, u"ai.dilekceSecici"_s);
    QVBoxLayout *column = sheet->content();
    column->addWidget(aiTaskSheetTitle(u"Hangi dilekçe?"_s, sheet));
    column->addSpacing(6);
    auto *lead = new KitText(u"Seçin, AI dosyayı ve ilgili kanun maddelerini okuyup taslağı yazsın."_s, AppText::small, sheet);
    lead->setMaxLines(3);
    column->addWidget(lead);
    column->addSpacing(16);
    // The tap handlers hold this guarded pointer, which does not own the sheet and turns null once
    // it is deleted.
    QPointer<AiOverlay> overlay(sheet);
    if (offerSuggestion) {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new KitIcon(kTaskLightbulb, 22, AppColors::accentLight), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *bold = new KitText(u"Hangisini yazacağımı bilmiyorum"_s, AppText::title, inner);
        bold->setColor(AppColors::onInkPanel);
        auto *hint = new KitText(u"AI dosyanın aşamasına bakıp önersin."_s, AppText::small, inner);
        hint->setColor(AppColors::onInkPanelMuted);
        hint->setMaxLines(2);
        texts->addWidget(bold);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        row->addWidget(new KitIcon(AppIcons::chevronRight, 20, AppColors::onInkPanelMuted), 0, Qt::AlignVCenter);
        auto onTap = [overlay] {
            if (overlay)
                overlay->finish(petitionSuggestionRequest());
        };
        auto *panel = new InkPanel(inner, QMargins(16, 14, 14, 14), onTap);
        panel->setObjectName(u"ai.dilekceOner"_s);
        column->addWidget(panel);
        column->addSpacing(18);
    }
    const auto &all = petitionTypes();
    for (const auto &[heading, types] : petitionGroups(category)) {
        column->addWidget(new SectionLabel(heading));
        QList<QWidget *> rows;
        for (const PetitionType *type : types) {
            AppRowOptions options;
            options.subtitle = type->description;
            options.showChevron = true;
            // The text is made now and captured by value, so the tap handler keeps no reference to
            // this function's variables.
            const QString request = petitionRequest(*type, hasCase);
            options.onTap = [overlay, request] {
                if (overlay)
                    overlay->finish(request);
            };
            auto *row = new AppRow(type->name, options);
            // The number is the type's position in the whole table, not in its group, so the name
            // does not change with the category: "Ödeme emrine itiraz" is "ai.dilekce-11" whether
            // İcra comes first or third. The subtraction is valid because the groups point into
            // this same vector.
            row->setObjectName(u"ai.dilekce-"_s + QString::number(type - all.data()));
            rows << row;
        }
        auto *group = new AppRowGroup(rows);
        group->setObjectName(u"ai.dilekceGrubu-"_s + heading);
        column->addWidget(group);
        column->addSpacing(18);
    }
    column->addStretch();
    // From here on only the answer is used; the sheet may already be gone when the wait ends.
    const std::optional<QVariant> answer = co_await AiOverlay::run(sheet);
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

// An empty search matches every case. Otherwise the whole text, ignoring case, must occur within a
// single field: "12 ali" does not find a case with 12 in its number and Ali as its client. A case
// without a court is judged by the other three fields.
bool casePickerMatches(const CaseListItem &item, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString q = search.toLower();
    return item.fileNumber.toLower().contains(q) || item.title.toLower().contains(q) ||
           item.clientName.toLower().contains(q) || (item.courtName && item.courtName->toLower().contains(q));
}

CasePickerSheet::CasePickerSheet(ProviderContainer &container, bool allowNone, const QString &title, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"ai.dosyaSecici"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(aiTaskSheetTitle(title, this));
    column->addSpacing(16);
    if (allowNone) {
        AppRowOptions options;
        options.subtitle = u"Bilgileri AI size soracak."_s;
        options.leading = new KitIcon(kTaskNote, 20, AppColors::muted);
        options.showChevron = true;
        // An empty optional is a real answer, "without a case"; it differs from closing the sheet,
        // which emits nothing.
        options.onTap = [this] { Q_EMIT chosen(std::nullopt); };
        auto *none = new AppRow(u"Dosya olmadan devam et"_s, options);
        none->setObjectName(u"ai.dosyasiz"_s);
        column->addWidget(new AppRowGroup({none}));
        column->addSpacing(16);
    }
    auto *search = new AppSearchField(u"Dosya no, müvekkil ya da mahkeme"_s, [this](const QString &text) { setSearch(text); });
    search->setObjectName(u"ai.dosyaAra"_s);
    column->addWidget(search);
    column->addSpacing(14);
    m_cases = new QVBoxLayout;
    m_cases->setContentsMargins(0, 0, 0, 0);
    m_cases->setSpacing(0);
    column->addLayout(m_cases);
    // Comes last because showCases fills m_cases, which must exist before the callback can run.
    // Each change of the options redraws the list with the search in force.
    container.watch(caseOptionsProvider, this, [this](const AsyncValue<std::vector<CaseListItem>> &) { showCases(); });
}

// Compares the trimmed text, so typing a space after "12" does not rebuild the rows.
void CasePickerSheet::setSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    showCases();
}

// Rebuilds the area under the search field from nothing on each call and leaves exactly one thing
// there: the error, a spinner, the matching rows or the note that nothing was found. The error is
// tested first, so it wins over any data.
void CasePickerSheet::showCases()
{
    clearLayout(m_cases);
    const auto value = m_container.read(caseOptionsProvider);
    if (value.isError()) {
        auto *error = new KitText(taskFailureText(value.errorPtr()), AppText::small, this);
        error->setObjectName(u"ai.dosyaHata"_s);
        error->setMaxLines(4);
        m_cases->addWidget(error);
        return;
    }
    if (!value.hasData()) {
        auto *spinner = new KitSpinner(24, 2.5, this);
        spinner->setObjectName(u"ai.dosyaYukleniyor"_s);
        spinner->setColor(AppColors::accent);
        m_cases->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    QList<QWidget *> rows;
    for (const CaseListItem &item : value.value()) {
        // The limit counts rows that matched, not cases looked at, so a match far down the options
        // still appears while there is room. Matches beyond the limit are left out without a
        // notice; a narrower search brings them up.
        if (rows.size() >= kCasePickerLimit)
            break;
        if (!casePickerMatches(item, m_search))
            continue;
        AppRowOptions options;
        options.subtitle = item.title;
        // The item is captured by copy, since the value it comes from ends with this function
        // while the row lives on.
        options.onTap = [this, item] { Q_EMIT chosen(item); };
        auto *row = new AppRow(item.fileNumber + u" · "_s + item.clientName, options);
        row->setObjectName(u"ai.dosya-"_s + QString::number(item.id));
        rows << row;
    }
    // Reached both when there are no cases at all and when the search matches none.
    if (rows.isEmpty()) {
        auto *empty = new KitText(u"Dosya bulunamadı."_s, AppText::small, this);
        empty->setObjectName(u"ai.dosyaYok"_s);
        m_cases->addWidget(empty);
        return;
    }
    m_cases->addWidget(new AppRowGroup(rows));
}

// Has three outcomes: nullopt when the sheet was dismissed, a CasePick holding an empty optional
// for "without a case", and a CasePick holding the chosen case. Callers must keep the first two
// apart. The title is taken by value because a coroutine's reference parameter could dangle once
// it is suspended.
QCoro::Task<std::optional<CasePick>> showCasePicker(QWidget *context, ContainerLink link, bool allowNone,
                                                    QString title)
{
    auto *sheet = new AiOverlay(context, AiOverlay::Placement::sheet, 640, u"ai.dosyaSeciciPenceresi"_s);
    auto *body = new CasePickerSheet(*link.get(), allowNone, title, sheet);
    sheet->content()->addWidget(body);
    sheet->content()->addStretch();
    // The chosen case travels as its index in the options, or -1 for "without a case".
    std::shared_ptr<std::optional<CaseListItem>> picked = std::make_shared<std::optional<CaseListItem>>();
    QPointer<AiOverlay> overlay(sheet);
    // The item is stored before finish, which ends the wait below. The value true only says that a
    // choice was made; the case itself is read from picked, which the handler and the coroutine
    // share, so it outlives the sheet.
    QObject::connect(body, &CasePickerSheet::chosen, sheet, [overlay, picked](const std::optional<CaseListItem> &item) {
        *picked = item;
        if (overlay)
            overlay->finish(true);
    });
    const std::optional<QVariant> answer = co_await AiOverlay::run(sheet);
    if (!answer)
        co_return std::nullopt;
    co_return CasePick{*picked};
}

// Runs one entry of caseAiActions for a case. An action with a fixed prompt goes straight to
// openAi without suspending; one with the petition picker waits for the user first, and dismissing
// the picker launches nothing. The action is a by-value copy, so it survives the wait.
QCoro::Task<> runCaseAiAction(QWidget *context, ContainerLink link, CaseAiAction action, qint64 caseId)
{
    QPointer<QWidget> guard(context);
    QString message = action.prompt.value_or(QString());
    if (action.opensPetitionPicker) {
        std::optional<CaseCategory> category;
        // Takes the category only if the case's detail is there already and does not wait for it.
        // Without it the picker still opens, with Hukuk as its first group.
        const auto detail = link.get()->read(caseDetailProvider(caseId));
        if (const CaseDetail *d = detail.valueOrNull())
            category = d->category;
        const std::optional<QString> chosen = co_await showPetitionPicker(context, true, category, true);
        // The page that asked may have been closed while the picker was open; the guard stops
        // before its dead pointer reaches openAi.
        if (!chosen || !guard)
            co_return;
        message = *chosen;
    }
    AiLaunch launch;
    launch.caseId = caseId;
    launch.kind = action.kind;
    launch.message = message;
    launch.send = true;
    // Asked for again here, because the container may have gone during the wait.
    if (ProviderContainer *container = link.get())
        openAi(context, *container, launch);
}

// For document 42 named karar.pdf this gives "karar.pdf" in quotes, then belgesini özetle.
// [belgeId=42]. The marker tells the server which document is meant and userMessageText removes it
// from the user's bubble, so its form must stay the same in both places. Only the file name is
// capped, so a long one cannot cut off the marker.
QString summarizeDocumentRequest(qint64 documentId, const QString &fileName)
{
    return u"\""_s + capped(fileName, maxLineChars) + u"\" belgesini özetle. [belgeId="_s + QString::number(documentId) + u"]"_s;
}

// Carries the same marker as the summary request and differs only in the verb, "incele".
QString reviewDocumentRequest(qint64 documentId, const QString &fileName)
{
    return u"\""_s + capped(fileName, maxLineChars) + u"\" belgesini incele. [belgeId="_s + QString::number(documentId) + u"]"_s;
}

// The case may be absent, because the document is named by the marker in the message and not
// through the case.
void summarizeDocument(QWidget *context, ProviderContainer &container, std::optional<qint64> caseId, qint64 documentId,
                       const QString &fileName)
{
    AiLaunch launch;
    launch.caseId = caseId;
    launch.kind = AiConversationKind::ozetleme;
    launch.message = summarizeDocumentRequest(documentId, fileName);
    launch.send = true;
    openAi(context, container, launch);
}

void reviewDocument(QWidget *context, ProviderContainer &container, std::optional<qint64> caseId, qint64 documentId,
                    const QString &fileName)
{
    AiLaunch launch;
    launch.caseId = caseId;
    // The kind and the request text belong together: this one goes with the review wording,
    // ozetleme with the summary.
    launch.kind = AiConversationKind::belgeInceleme;
    launch.message = reviewDocumentRequest(documentId, fileName);
    launch.send = true;
    openAi(context, container, launch);
}

} // namespace kovnel
