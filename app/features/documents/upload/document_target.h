#pragma once

#include "app/data/document_repository.h"

#include <optional>

namespace kovnel {

// What documents belong to: a case, a work item or a client (the embedding page sets one), or
// nothing at all.
struct DocumentTarget {
    std::optional<qint64> caseId;
    std::optional<qint64> workItemId;
    std::optional<qint64> clientId;

    // The first hundred of the target's documents in every scope; equal targets give equal
    // filters, so two sections of one record share one request.
    DocumentFilter toFilter() const
    {
        DocumentFilter f;
        f.scope = QStringLiteral("all");
        f.caseId = caseId;
        f.workItemId = workItemId;
        f.clientId = clientId;
        f.page = 1;
        f.pageSize = 100;
        return f;
    }

    bool operator==(const DocumentTarget &) const = default;
};

} // namespace kovnel
