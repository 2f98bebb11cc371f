/*
 * Registers the case list tab and the two form pages, with the widgets built inside callbacks that
 * receive the route's state or the tab's parent.
 */
#include "app/features/cases/case_routes.h"

#include "app/features/cases/case_form_screen.h"
#include "app/features/cases/case_list_screen.h"
#include "app/routing/route_registry.h"

namespace kovnel {

using namespace Qt::StringLiterals;

void registerCaseRoutes(RouteRegistry &routes)
{
    // The route callbacks keep this pointer and their own copy of the frames after this function
    // returns, so the container must outlive the routes.
    ProviderContainer *c = &routes.container();
    const PageFrames frames = routes.frames();
    routes.addTab(u"Dosyalar"_s, [](ProviderContainer &container, QWidget *parent) -> QWidget * {
        return new CaseListScreen(container, parent);
    });
    // A "clientId" that is not a whole number preselects no client.
    routes.add(u"/cases/new"_s, [c, frames](const RouteState &s) {
        const auto clientId = s.queryId(u"clientId"_s);
        // The inner lambda borrows locals by reference, so it is valid only while this callback
        // runs.
        return frames.cardOn(s, u"Dosyalar"_s, 760,
                             [&](QWidget *parent) { return new CaseFormScreen(*c, std::nullopt, clientId, parent); });
    });
    routes.add(u"/cases/:id/edit"_s, [c, frames](const RouteState &s) {
        const qint64 id = s.pathId();
        // Here the case id is filled and the client is left empty, the reverse of the new-case
        // page.
        return frames.cardOn(s, u"Dosyalar"_s, 760,
                             [&](QWidget *parent) { return new CaseFormScreen(*c, id, std::nullopt, parent); });
    });
}

} // namespace kovnel
