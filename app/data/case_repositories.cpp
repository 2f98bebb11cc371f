/*
 * Sends and reads cases, clients, hearings and employee accounts. The input records turn
 * themselves into JSON bodies, and the repositories pair such a body with a path and await the
 * shared ApiClient. Lists and details go through getDecoded with a decoder, while writes use post,
 * put or delete_ directly. Case writes come back as a decoded CaseDetail; the client, hearing and
 * user writes hand the server's JSON on as it is.
 */
#include "app/data/case_repositories.h"

#include "app/data/repository_support.h"

using namespace Qt::StringLiterals;

namespace kovnel {

using repo::wireJson;
using repo::withId;

// Writes the complete record whatever the form changed, and create and update share this body. A
// field left at its default is sent as that default: an edit that does not fill in status sends
// aktif, even for a closed case. Callers therefore load the current values before an update.
OrderedJson CaseInput::toJson() const
{
    OrderedJson o = OrderedJson::object();
    o["fileNumber"] = toJsonValue(fileNumber);
    o["title"] = toJsonValue(title);
    o["clientId"] = clientId;
    o["category"] = wireJson(category);
    o["status"] = wireJson(status);
    o["responsibleLawyerId"] = toJsonValue(responsibleLawyerId);
    o["courtName"] = toJsonValue(courtName);
    o["courtFileNumber"] = toJsonValue(courtFileNumber);
    o["opposingParty"] = toJsonValue(opposingParty);
    o["description"] = toJsonValue(description);
    o["openedAt"] = toJsonValue(openedAt);
    return o;
}

// isActive is part of the body for new clients too, and starts as true; an update for an inactive
// client must set it to false or the client is sent as active.
OrderedJson ClientInput::toJson() const
{
    OrderedJson o = OrderedJson::object();
    o["fullName"] = toJsonValue(fullName);
    o["type"] = wireJson(type);
    o["identityNumber"] = toJsonValue(identityNumber);
    o["phone"] = toJsonValue(phone);
    o["email"] = toJsonValue(email);
    o["address"] = toJsonValue(address);
    o["contactPerson"] = toJsonValue(contactPerson);
    o["notes"] = toJsonValue(notes);
    o["isActive"] = isActive;
    return o;
}

// caseId starts at 0 and is sent as it stands, so the caller must set it; nothing here checks it.
OrderedJson HearingInput::toJson() const
{
    OrderedJson o = OrderedJson::object();
    o["caseId"] = caseId;
    o["title"] = toJsonValue(title);
    o["scheduledAt"] = toJsonValue(scheduledAt);
    o["status"] = wireJson(status);
    o["location"] = toJsonValue(location);
    o["attendingLawyerId"] = toJsonValue(attendingLawyerId);
    o["notes"] = toJsonValue(notes);
    return o;
}

// isActive is left out, so setting it on the input has no effect when an account is created.
OrderedJson UserInput::toCreateJson() const
{
    OrderedJson o = OrderedJson::object();
    o["fullName"] = toJsonValue(fullName);
    o["email"] = toJsonValue(email);
    o["role"] = wireJson(role);
    o["title"] = toJsonValue(title);
    o["phone"] = toJsonValue(phone);
    o["barNumber"] = toJsonValue(barNumber);
    return o;
}

// The e-mail address is left out, so a changed email in the input is not sent. isActive is
// included, which lets an update switch an account on or off.
OrderedJson UserInput::toUpdateJson() const
{
    OrderedJson o = OrderedJson::object();
    o["fullName"] = toJsonValue(fullName);
    o["role"] = wireJson(role);
    o["title"] = toJsonValue(title);
    o["phone"] = toJsonValue(phone);
    o["barNumber"] = toJsonValue(barNumber);
    o["isActive"] = isActive;
    return o;
}

// pageSize comes first and has no default, so each caller states how much it wants: the case
// providers use 25 for the list, 200 for the options and 1 for the counts. For example list(25,
// search, status, 7, 2) asks for the second page of 25 cases of lawyer 7.
QCoro::Task<Paged<CaseListItem>> CaseRepository::list(int pageSize, std::optional<QString> search,
                                                      std::optional<CaseStatus> status,
                                                      std::optional<qint64> lawyerId, int page)
{
    Query query{{u"search"_s, search},
                {u"status"_s, repo::wire(status)},
                {u"lawyerId"_s, lawyerId},
                {u"page"_s, page},
                {u"pageSize"_s, pageSize}};
    QString path = u"/api/cases"_s;
    const auto decode = [](const Json &answer) { return Paged<CaseListItem>::fromJson(answer); };
    // getDecoded gets the decoder with the request, so the awaited result is already a
    // Paged<CaseListItem>. Path and query are moved from here on.
    auto call = m_api->getDecoded(std::move(path), std::move(query), decode);
    co_return co_await std::move(call);
}

// The id becomes the last path segment, so get(42) reads /api/cases/42.
QCoro::Task<CaseDetail> CaseRepository::get(qint64 id)
{
    QString path = withId(u"/api/cases/"_s, id);
    auto call = m_api->getDecoded(std::move(path), {}, &CaseDetail::fromJson);
    co_return co_await std::move(call);
}

// The answer is decoded as a CaseDetail, so the caller gets the stored case, including its id,
// without a get() afterwards.
QCoro::Task<CaseDetail> CaseRepository::create(CaseInput input)
{
    QString path = u"/api/cases"_s;
    OrderedJson body = input.toJson();
    const Json answer = co_await m_api->post(std::move(path), std::move(body));
    co_return CaseDetail::fromJson(answer);
}

// Same body as create, but sent with PUT to the address of the one case.
QCoro::Task<CaseDetail> CaseRepository::update(qint64 id, CaseInput input)
{
    QString path = withId(u"/api/cases/"_s, id);
    OrderedJson body = input.toJson();
    const Json answer = co_await m_api->put(std::move(path), std::move(body));
    co_return CaseDetail::fromJson(answer);
}

// Search is the one thing a caller can vary. Page, page size and the exclusion of inactive clients
// are fixed here, so a screen that needs inactive clients or a second page needs new parameters.
QCoro::Task<Paged<ClientListItem>> ClientRepository::list(std::optional<QString> search)
{
    Query query{{u"search"_s, search}, {u"includeInactive"_s, false}, {u"page"_s, 1}, {u"pageSize"_s, 200}};
    QString path = u"/api/clients"_s;
    const auto decode = [](const Json &answer) { return Paged<ClientListItem>::fromJson(answer); };
    auto call = m_api->getDecoded(std::move(path), std::move(query), decode);
    co_return co_await std::move(call);
}

QCoro::Task<ClientDetail> ClientRepository::get(qint64 id)
{
    QString path = withId(u"/api/clients/"_s, id);
    auto call = m_api->getDecoded(std::move(path), {}, &ClientDetail::fromJson);
    co_return co_await std::move(call);
}

// Returns the raw answer; a caller that needs a ClientDetail has to call get().
QCoro::Task<Json> ClientRepository::create(ClientInput input)
{
    QString path = u"/api/clients"_s;
    OrderedJson body = input.toJson();
    co_return co_await m_api->post(std::move(path), std::move(body));
}

QCoro::Task<Json> ClientRepository::update(qint64 id, ClientInput input)
{
    QString path = withId(u"/api/clients/"_s, id);
    OrderedJson body = input.toJson();
    co_return co_await m_api->put(std::move(path), std::move(body));
}

// Both ends of the range are sent in UTC, so local times can be passed in. includePast is set so
// that a range reaching back before today also brings its earlier hearings.
QCoro::Task<std::vector<Hearing>> HearingRepository::list(QDateTime from, QDateTime to)
{
    Query query{{u"from"_s, formatUtcIso(from)}, {u"to"_s, formatUtcIso(to)}, {u"includePast"_s, true}};
    QString path = u"/api/hearings"_s;
    const auto decode = [](const Json &answer) { return repo::decodeList<Hearing>(answer, &Hearing::fromJson, "Hearing"); };
    auto call = m_api->getDecoded(std::move(path), std::move(query), decode);
    co_return co_await std::move(call);
}

QCoro::Task<Json> HearingRepository::create(HearingInput input)
{
    QString path = u"/api/hearings"_s;
    OrderedJson body = input.toJson();
    co_return co_await m_api->post(std::move(path), std::move(body));
}

QCoro::Task<Json> HearingRepository::update(qint64 id, HearingInput input)
{
    QString path = withId(u"/api/hearings/"_s, id);
    OrderedJson body = input.toJson();
    co_return co_await m_api->put(std::move(path), std::move(body));
}

// The trailing underscore is needed because delete is a C++ keyword.
QCoro::Task<Json> HearingRepository::delete_(qint64 id)
{
    QString path = withId(u"/api/hearings/"_s, id);
    co_return co_await m_api->delete_(std::move(path));
}

// Whether closed accounts are included has no default, so each caller has to decide.
QCoro::Task<std::vector<AppUser>> UserRepository::list(bool includeInactive)
{
    Query query{{u"includeInactive"_s, includeInactive}};
    QString path = u"/api/users"_s;
    // The answer is a plain list, not a Paged one; the text names the record type being decoded.
    const auto decode = [](const Json &answer) { return repo::decodeList<AppUser>(answer, &AppUser::fromJson, "AppUser"); };
    auto call = m_api->getDecoded(std::move(path), std::move(query), decode);
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<UserSummary>> UserRepository::assignable()
{
    QString path = u"/api/users/assignable"_s;
    const auto decode = [](const Json &answer) { return repo::decodeList<UserSummary>(answer, &UserSummary::fromJson, "UserSummary"); };
    auto call = m_api->getDecoded(std::move(path), {}, decode);
    co_return co_await std::move(call);
}

QCoro::Task<std::vector<TeamWorkload>> UserRepository::workload()
{
    QString path = u"/api/users/workload"_s;
    const auto decode = [](const Json &answer) { return repo::decodeList<TeamWorkload>(answer, &TeamWorkload::fromJson, "TeamWorkload"); };
    auto call = m_api->getDecoded(std::move(path), {}, decode);
    co_return co_await std::move(call);
}

QCoro::Task<Json> UserRepository::create(UserInput input)
{
    QString path = u"/api/users"_s;
    OrderedJson body = input.toCreateJson();
    co_return co_await m_api->post(std::move(path), std::move(body));
}

QCoro::Task<Json> UserRepository::update(qint64 id, UserInput input)
{
    QString path = withId(u"/api/users/"_s, id);
    OrderedJson body = input.toUpdateJson();
    co_return co_await m_api->put(std::move(path), std::move(body));
}

// Uses the DELETE method although the account stays; to reopen it, send an update with isActive
// set to true.
QCoro::Task<Json> UserRepository::deactivate(qint64 id)
{
    QString path = withId(u"/api/users/"_s, id);
    co_return co_await m_api->delete_(std::move(path));
}

// The third argument of withId follows the id, so invite(12) posts to /api/users/12/invite. No
// body is sent.
QCoro::Task<Json> UserRepository::invite(qint64 id)
{
    QString path = withId(u"/api/users/"_s, id, u"/invite"_s);
    co_return co_await m_api->post(std::move(path));
}

} // namespace kovnel
