/*
 * Turns a stored exception into display text by rethrowing it and letting the catch clauses pick
 * the wording. The detailed form handles only DecodeError itself and passes other errors, null
 * included, to the plain one.
 */
#include "app/core/app_error.h"

namespace kovnel {

QString unexpectedAnswerMessage() { return QStringLiteral("Sunucudan beklenmeyen bir yanıt geldi."); }

// m_detailUtf8 reads m_detail after the move, which works because m_detail is declared, and so
// initialised, first.
DecodeError::DecodeError(QString detail)
    : AppError(unexpectedAnswerMessage()), m_detail(std::move(detail)), m_detailUtf8(m_detail.toUtf8())
{
}

QString describeException(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("bilinmeyen hata");
    }
}

} // namespace kovnel

namespace kovnel {

QString describeExceptionDetail(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DecodeError &e) {
        return e.message() + QStringLiteral(" (") + e.detail() + u')';
    } catch (...) {
    }
    return describeException(error);
}

} // namespace kovnel
