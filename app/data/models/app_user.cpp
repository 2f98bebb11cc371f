/*
 * Converts user records between JSON and the program's types, and derives the initials shown for a
 * person. The full account can be written back with toJson, using the same key names that
 * AppUser::fromJson reads, so a key renamed in one must be renamed in the other. The short
 * reference is only read, or cut out of a full account by summary().
 */
#include "app/data/models/app_user.h"

#include "app/data/models/decoding.h"

#include <QStringList>

namespace kovnel {

UserSummary UserSummary::fromJson(const Json &json)
{
    const JsonReader r(json, "UserSummary");
    UserSummary u;
    u.id = r.requiredInt("id");
    u.fullName = r.stringOr("fullName");
    u.role = readEnum<UserRole>(r, "role");
    u.title = r.optString("title");
    return u;
}

namespace {

// First character of a word, upper-cased without Turkish rules ("i" gives "I"). A letter
// outside the basic plane is taken whole: half of a surrogate pair would show as a broken glyph.
QString firstLetterUpper(const QString &word)
{
    if (word.isEmpty())
        return QString();
    qsizetype length = 1;
    // The size test comes first because at(1) needs a second code unit. A high surrogate without
    // its partner stays at length 1.
    if (word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        length = 2;
    return word.left(length).toUpper();
}

} // namespace

QString UserSummary::initials() const
{
    QString name = fullName;
    // Removing the title before the split keeps it from counting as the first word: "Av. Ayşe Nur
    // Kaya" leaves three words and gives "AK". Without this step the first letter would come from
    // "Av.".
    name.remove(QStringLiteral("Av."), Qt::CaseSensitive);
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    // A single word is both first and last, so without this case "Kaya" would give "KK".
    if (words.size() == 1)
        return firstLetterUpper(words.first());
    return firstLetterUpper(words.first()) + firstLetterUpper(words.last());
}

AppUser AppUser::fromJson(const Json &json)
{
    const JsonReader r(json, "AppUser");
    AppUser u;
    u.id = r.requiredInt("id");
    u.fullName = r.stringOr("fullName");
    u.email = r.stringOr("email");
    u.role = readEnum<UserRole>(r, "role");
    u.isActive = r.flagOr("isActive", true);
    u.mustChangePassword = r.flagOr("mustChangePassword", false);
    u.createdAt = r.dateOrNow("createdAt");
    u.title = r.optString("title");
    u.phone = r.optString("phone");
    u.barNumber = r.optString("barNumber");
    u.lastLoginAt = r.optDate("lastLoginAt");
    u.invitePending = r.flagOr("invitePending", false);
    u.yapayZekaRizasi = r.optDate("yapayZekaRizasi");
    u.platformSahibi = r.flagOr("platformSahibi", false);
    return u;
}

// Since invitePending is left out, an account read back from this form gets the false that
// fromJson falls back to, even if it was true before.
OrderedJson AppUser::toJson() const
{
    OrderedJson j = OrderedJson::object();
    j["id"] = id;
    j["fullName"] = toJsonValue(fullName);
    j["email"] = toJsonValue(email);
    j["role"] = std::string(wireValue(role));
    j["isActive"] = isActive;
    j["mustChangePassword"] = mustChangePassword;
    j["createdAt"] = toJsonValue(createdAt);
    j["title"] = toJsonValue(title);
    j["phone"] = toJsonValue(phone);
    j["barNumber"] = toJsonValue(barNumber);
    j["lastLoginAt"] = toJsonValue(lastLoginAt);
    j["yapayZekaRizasi"] = toJsonValue(yapayZekaRizasi);
    j["platformSahibi"] = platformSahibi;
    return j;
}

UserSummary AppUser::summary() const
{
    // The values are matched to UserSummary's fields by position, so reordering that struct means
    // reordering this list.
    return UserSummary{id, fullName, role, title};
}

} // namespace kovnel
