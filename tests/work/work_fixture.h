/*
 * Starts the work screens against the fake office server and gives tests the tools to fill it and
 * to look at the outcome. A test opens the board or a location, seeds items straight into the
 * server's office, acts on the screen, and then reads either the stored item or the request bodies
 * the server received. The pages share the fixture's container and router, so the page accessors
 * follow whatever the router shows at that moment.
 */
#pragma once

// The work screens in a window over the fake office server, with the pages they lead to.

#include "app/data/offline_controller.h"
#include "app/data/session_providers.h"
#include "app/data/work_providers.h"
#include "app/features/work/work_board.h"
#include "app/features/work/work_detail_screen.h"
#include "app/features/work/work_form_screen.h"
#include "tests/cases/screen_fixture.h"

#include <QApplication>
#include <QPushButton>

namespace kovnel::test {

class WorkScreenFixture : public ScreenFixture {
protected:
    // The lambdas use container only when a route is opened, so the list itself can be made
    // earlier. "/work/new" stands ahead of "/work/:id", whose shape it also fits.
    std::vector<RouteDef> workRoutes()
    {
        return {
            {u"/work/new"_s,
             [this](const RouteState &s) {
                 return new WorkFormScreen(*container, std::nullopt, s.queryId(u"caseId"_s), s.queryId(u"assignedToId"_s));
             }},
            {u"/work/:id/edit"_s,
             [this](const RouteState &s) { return new WorkFormScreen(*container, s.pathId(), std::nullopt, std::nullopt); }},
            {u"/work/:id"_s, [this](const RouteState &s) { return new WorkDetailScreen(*container, s.pathId()); }},
        };
    }
    void openBoard(long long user = 1, int width = 1300)
    {
        start(user, [this](const RouteState &) { return new WorkBoardPage(*container); }, width, true, workRoutes());
    }
    // Begins on a plain label page and pushes the location on top, so the opened screen has a page
    // beneath it to go back to.
    void openAt(const QString &location, long long user = 1, int width = 1300)
    {
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, width, true, workRoutes());
        router->push(location);
        settle();
    }

    // A work item of our own in the demo office: {id}.
    qint64 seedItem(const std::string &status, long long to, long long by, bool requiresApproval = false,
                    std::optional<long long> dueInMinutes = std::nullopt, const std::string &title = "Test işi")
    {
        return server.withOffice([&](fake::DemoOffice &o) {
            // A copy of the first item supplies the fields that are not set below, so the office
            // must hold at least one work item.
            fake::OJson w = o.workItems.front();
            const long long id = o.nextId++;
            w["id"] = id;
            w["code"] = "İŞ-" + std::to_string(id);
            w["title"] = title;
            w["status"] = status;
            w["assignedTo"] = o.userSummary(to);
            w["assignedBy"] = o.userSummary(by);
            w["requiresApproval"] = requiresApproval;
            // Minutes count from now, so a negative value makes a due date in the past. No value
            // writes null, not a missing key.
            w["dueAt"] = dueInMinutes ? fake::OJson(fake::isoFromNow(*dueInMinutes)) : fake::OJson();
            // Clears what the copied item brought along, so approvals, comments and logged time
            // start from nothing.
            w["approvedBy"] = fake::OJson();
            w["completedAt"] = fake::OJson();
            w["comments"] = fake::OJson::array();
            w["timeEntries"] = fake::OJson::array();
            w["spentMinutes"] = 0;
            o.workItems.push_back(w);
            return id;
        });
    }
    std::string itemField(qint64 id, const char *field)
    {
        return server.withOffice([&](fake::DemoOffice &o) {
            const fake::OJson *w = o.workItemById(id);
            // dump gives JSON text, so a string comes back with its quotes. An unknown item reads
            // "null", the same as a field that is null.
            return w ? (*w)[field].dump() : std::string("null");
        });
    }
    std::vector<std::string> bodiesTo(const std::string &path, const char *method = "POST") const
    {
        std::vector<std::string> out;
        for (const auto &r : server.requestsTo(path))
            if (r.method == method)
                out.push_back(r.body);
        return out;
    }
    // Waits until the newest body sent to the path is `expected`.
    ::testing::AssertionResult lastBodyIs(const std::string &path, const std::string &expected, const char *method = "POST")
    {
        // Requests arrive while events are processed, so the check is repeated until the newest
        // body matches or the wait gives up.
        if (waitUntil([&] {
                const auto b = bodiesTo(path, method);
                return !b.empty() && b.back() == expected;
            }))
            return ::testing::AssertionSuccess();
        // Read again after the wait, so the message shows the latest state.
        const auto b = bodiesTo(path, method);
        return ::testing::AssertionFailure() << "last body: " << (b.empty() ? std::string("(none)") : b.back());
    }
    // The newest top-level widget with this name (sheets and dialogs live in windows of their own).
    template<typename T = QWidget>
    static T *topLevel(const QString &name)
    {
        T *found = nullptr;
        // The loop runs to the end, so a later match replaces an earlier one. A last match of
        // another type than T gives null.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                found = qobject_cast<T *>(w);
        return found;
    }
    template<typename T = QWidget>
    static T *inTopLevel(const QString &top, const QString &name)
    {
        QWidget *t = topLevel(top);
        return t ? t->findChild<T *>(name) : nullptr;
    }
    QStringList dialogTitles() const
    {
        QStringList out;
        for (const auto &r : dialogs->requests)
            out << r.title;
        return out;
    }
    // Null when the router shows another kind of page, so it also tells whether the screen was
    // reached.
    WorkDetailScreen *detail() const { return qobject_cast<WorkDetailScreen *>(router->currentPage()); }
    WorkFormScreen *form() const { return qobject_cast<WorkFormScreen *>(router->currentPage()); }
    int pending() { return runTask(offline->pendingCount()); }
};

} // namespace kovnel::test
