#pragma once

// The closed vocabularies that the program and the server share. Each enumeration is written
// once, as a list of its members in declaration order with their Turkish label (and, for the
// AI conversation kinds, a description). The enum itself, its wire values, labels, member list
// and decoding are all generated from that one list.
//
// Wire value of every member: its name with the first letter turned to the ASCII capital
// (`devamEdiyor` travels as "DevamEdiyor").

#include <QDebug>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

namespace kovnel {

namespace enum_detail {

// Fixed storage so that the member tables stay compile-time constants.
struct WireText {
    char text[24]{};
    std::uint8_t size = 0;

    constexpr explicit WireText(std::string_view name)
    {
        if (name.empty() || name.size() >= sizeof text)
            throw "member name must fit the wire text buffer"; // compile-time error in a constant
        for (std::size_t i = 0; i < name.size(); ++i)
            text[i] = name[i];
        if (text[0] >= 'a' && text[0] <= 'z')
            text[0] = char(text[0] - 'a' + 'A');
        size = std::uint8_t(name.size());
    }
    constexpr std::string_view view() const { return {text, size}; }
};

struct Entry {
    std::string_view name;
    WireText wire;
    std::u16string_view label;
    std::u16string_view description;

    constexpr Entry(std::string_view memberName, std::u16string_view memberLabel = {},
                    std::u16string_view memberDescription = {})
        : name(memberName), wire(memberName), label(memberLabel), description(memberDescription)
    {
    }
};

inline QString staticText(std::u16string_view text)
{
    // The tables are static literals, so the string can point at them without a copy.
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

} // namespace enum_detail

// Specialised for every enumeration by KOVNEL_SERVER_ENUM below: typeName, entries (indexed by
// the member's value) and fallback (the default member of fromApi; none when the type is only
// ever sent).
template<typename E>
struct EnumTable;

template<typename E>
concept ServerEnum = requires { EnumTable<E>::entries; EnumTable<E>::fallback; };

template<ServerEnum E>
inline constexpr std::size_t enumSize = EnumTable<E>::entries.size();

// Every member, in declaration order.
template<ServerEnum E>
inline constexpr auto enumMembers = [] {
    std::array<E, enumSize<E>> members{};
    for (std::size_t i = 0; i < members.size(); ++i)
        members[i] = E(i);
    return members;
}();

template<ServerEnum E>
inline constexpr bool enumHasLabels =
    std::ranges::all_of(EnumTable<E>::entries, [](const enum_detail::Entry &e) { return !e.label.empty(); });

template<ServerEnum E>
inline constexpr bool enumHasDescriptions =
    std::ranges::all_of(EnumTable<E>::entries, [](const enum_detail::Entry &e) { return !e.description.empty(); });

template<ServerEnum E>
inline constexpr bool enumHasFromApi = EnumTable<E>::fallback.has_value();

// An enumeration whose fromApi answers "no member" for an absent text instead of its default.
template<ServerEnum E>
inline constexpr bool enumAbsentGivesNone = false;

template<ServerEnum E>
constexpr const enum_detail::Entry &enumEntry(E member)
{
    return EnumTable<E>::entries[std::size_t(member)];
}

// The exact text the member travels as, in JSON bodies and query parameters.
template<ServerEnum E>
constexpr std::string_view wireValue(E member)
{
    return enumEntry(member).wire.view();
}

template<ServerEnum E>
QString toApi(E member)
{
    const std::string_view w = wireValue(member);
    return QString::fromLatin1(w.data(), qsizetype(w.size()));
}

template<ServerEnum E>
    requires enumHasLabels<E>
QString label(E member)
{
    return enum_detail::staticText(enumEntry(member).label);
}

template<ServerEnum E>
    requires enumHasDescriptions<E>
QString description(E member)
{
    return enum_detail::staticText(enumEntry(member).description);
}

// Exact match of the whole text against the wire values (case-sensitive, no trimming, no
// folding); any other text is the enumeration's default member.
template<ServerEnum E>
    requires enumHasFromApi<E>
constexpr E fromApi(std::string_view text)
{
    for (std::size_t i = 0; i < enumSize<E>; ++i) {
        if (EnumTable<E>::entries[i].wire.view() == text)
            return E(i);
    }
    return *EnumTable<E>::fallback;
}

template<ServerEnum E>
    requires enumHasFromApi<E>
E fromApi(QStringView text)
{
    for (std::size_t i = 0; i < enumSize<E>; ++i) {
        const std::string_view w = EnumTable<E>::entries[i].wire.view();
        if (text == QLatin1StringView(w.data(), qsizetype(w.size())))
            return E(i);
    }
    return *EnumTable<E>::fallback;
}

template<ServerEnum E>
    requires enumHasFromApi<E>
E fromApi(const QString &text)
{
    return fromApi<E>(QStringView(text));
}

// Absent text: the default member, or no member for the types that say so (the result is then
// an optional).
template<ServerEnum E>
    requires enumHasFromApi<E>
auto fromApi(const std::optional<QString> &text)
{
    if constexpr (enumAbsentGivesNone<E>) {
        return text ? std::optional<E>(fromApi<E>(QStringView(*text))) : std::optional<E>();
    } else {
        return text ? fromApi<E>(QStringView(*text)) : *EnumTable<E>::fallback;
    }
}

// Diagnostics only: "UserRole.ortak".
template<ServerEnum E>
QString enumDebugName(E member)
{
    const std::string_view type = EnumTable<E>::typeName;
    const std::string_view name = enumEntry(member).name;
    return QString::fromLatin1(type.data(), qsizetype(type.size())) + u'.'
        + QString::fromLatin1(name.data(), qsizetype(name.size()));
}

template<ServerEnum E>
QDebug operator<<(QDebug debug, E member)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << enumDebugName(member);
    return debug;
}

template<ServerEnum E>
std::ostream &operator<<(std::ostream &out, E member)
{
    return out << EnumTable<E>::typeName << '.' << enumEntry(member).name;
}

} // namespace kovnel

#define KOVNEL_ENUM_MEMBER_(name, ...) name,
#define KOVNEL_ENUM_ENTRY_(name, ...) ::kovnel::enum_detail::Entry{#name __VA_OPT__(, ) __VA_ARGS__},

#define KOVNEL_SERVER_ENUM_(Type, MEMBERS, fallbackValue)                                                    \
    enum class Type : std::uint8_t { MEMBERS(KOVNEL_ENUM_MEMBER_) };                                          \
    template<>                                                                                                \
    struct EnumTable<Type> {                                                                                  \
        static constexpr std::string_view typeName = #Type;                                                   \
        static constexpr std::array entries{MEMBERS(KOVNEL_ENUM_ENTRY_)};                                     \
        static constexpr std::optional<Type> fallback = fallbackValue;                                        \
    };

// KOVNEL_SERVER_ENUM(Type, MEMBERS, defaultMember): MEMBERS(X) lists X(member, label[, description])
// in declaration order; fromApi maps unknown texts to defaultMember. Use inside namespace kovnel.
#define KOVNEL_SERVER_ENUM(Type, MEMBERS, defaultMember) KOVNEL_SERVER_ENUM_(Type, MEMBERS, Type::defaultMember)
// An enumeration the program only sends: it has no fromApi.
#define KOVNEL_SENT_ONLY_ENUM(Type, MEMBERS) KOVNEL_SERVER_ENUM_(Type, MEMBERS, std::nullopt)
