// Text from users and the server goes through the Turkish case, initials, identity mask and
// password rule. Feeds arbitrary UTF-16 (lone surrogates included) and checks the invariants.
#include "app/core/fmt.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    qint64 minutes;
    std::memcpy(&minutes, data, sizeof minutes);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 8), qsizetype((size - 8) / 2));

    const QString upper = Fmt::upperTr(text);
    check(!upper.contains(u'i') && !upper.contains(u'ı'));
    const QString lower = Fmt::lowerTr(text);
    check(!lower.contains(u'I') && !lower.contains(u'İ'));
    Fmt::lowerTr(upper);

    const QString initials = Fmt::initials(text);
    if (text.simplified().isEmpty())
        check(initials == u"?"_s);
    else
        check(!initials.isEmpty() && initials == Fmt::upperTr(initials)); // "?" as a name is fine

    const QString masked = Fmt::maskIdentity(text);
    if (text.trimmed().size() == 11)
        check(masked.size() == 11 && masked.mid(3, 6) == u"******"_s);
    else
        check(masked == text.trimmed());

    const std::optional<QString> error = sifreHatasi(text);
    check(!error || *error == u"Şifre en az 8 karakter olmalı."_s
          || *error == u"Şifre en az bir harf ve bir rakam içermeli."_s);
    check(text.size() >= 8 || error == u"Şifre en az 8 karakter olmalı."_s);

    const QString d = Fmt::duration(minutes);
    check(minutes > 0 || d == u"0 dk"_s);

    Fmt::caseTitle(text.left(5), text);
    return 0;
}
