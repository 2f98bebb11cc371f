/*
 * Keeps the children of one X11 window, the socket, filling it, and tells a listener when the
 * socket gains its first mapped child or loses its last. It holds an X connection of its own,
 * whose descriptor wakes drain() through a notifier. Each event drain() reads passes through
 * handle(), which updates the record of children and lets fit() correct their geometry; notify()
 * then reports once for the whole batch. watch() chooses the socket, and may be called again to
 * change it.
 */
#include "app/features/courtsync/x11_embed_socket.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <xcb/xcb.h>

namespace kovnel {

namespace {

template<typename T>
struct FreeReply {
    // xcb allocates replies with malloc, so they must go back through free, not delete.
    void operator()(T *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

} // namespace

std::unique_ptr<X11EmbedSocket> X11EmbedSocket::open()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!connection)
        return nullptr;
    // xcb_connect reports failure through a connection in an error state, which still has to be
    // disconnected to release it.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11EmbedSocket>(new X11EmbedSocket(connection));
}

X11EmbedSocket::X11EmbedSocket(xcb_connection_t *connection) : m_connection(connection)
{
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
}

X11EmbedSocket::~X11EmbedSocket()
{
    // Deleted by hand because, as a child object, it would otherwise outlive this body and watch a
    // descriptor that is already closed.
    delete m_notifier;
    xcb_disconnect(m_connection);
}

void X11EmbedSocket::watch(quint32 socket)
{
    if (xcb_connection_has_error(m_connection))
        return;
    if (m_socket && m_socket != socket) {
        // The old socket may be gone already; an error about it is read and dropped like any other.
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_connection, m_socket, XCB_CW_EVENT_MASK, &none);
    }
    m_socket = socket;
    // m_lastMapped is kept: if the old socket had a mapped child and the new one has none, the
    // drain() below reports false.
    m_children.clear();
    m_width = m_height = 0;
    // Events first, then what is there already: nothing falls between the two.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, socket, XCB_CW_EVENT_MASK, &mask);
    // If the socket cannot be read, the size stays 0 x 0 and fit() leaves children alone until a
    // ConfigureNotify brings a real size.
    if (const Reply<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, socket), nullptr)}) {
        m_width = g->width;
        m_height = g->height;
    }
    if (const Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, socket), nullptr)}) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            const Reply<xcb_get_window_attributes_reply_t> a{
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr)};
            const Reply<xcb_get_geometry_reply_t> g{
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr)};
            if (!a || !g)
                continue; // gone meanwhile
            Child &c = m_children[children[i]];
            // A mapped child under an unmapped ancestor is "unviewable", and counts as mapped
            // here.
            c.mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
            c.x = g->x;
            c.y = g->y;
            c.width = g->width;
            c.height = g->height;
            fit(children[i], c);
        }
    }
    xcb_flush(m_connection);
    // Replies may have brought events in behind them, which the socket will not signal again.
    drain();
}

bool X11EmbedSocket::childMapped() const
{
    for (const auto &child : m_children)
        if (child.second.mapped)
            return true;
    return false;
}

void X11EmbedSocket::drain()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
    // A broken connection would keep its descriptor readable and wake the notifier endlessly. With
    // the children cleared, notify() reports false if a child was mapped before.
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        m_children.clear();
    }
    // Sends the configure requests that fit() has only buffered.
    xcb_flush(m_connection);
    notify(); // last: the listener may end this watch
}

void X11EmbedSocket::handle(const void *generic)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(generic);
    // The top bit marks events sent by another client; without it they match the same cases.
    // Errors have type 0 and reach the default.
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        if (e->parent != m_socket)
            return;
        Child &c = m_children[e->window];
        c = {false, e->x, e->y, e->width, e->height};
        fit(e->window, c);
        return;
    }
    case XCB_MAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        // The structure mask also reports the socket's own mapping, which says nothing about a
        // child.
        if (e->event != m_socket || e->window == m_socket)
            return;
        Child &c = m_children[e->window];
        c.mapped = true;
        fit(e->window, c);
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        if (e->event != m_socket || e->window == m_socket)
            return;
        // Looked up with find, so that a late event cannot create an entry for a child already
        // dropped.
        if (const auto it = m_children.find(e->window); it != m_children.end())
            it->second.mapped = false;
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (e->event == m_socket)
            m_children.erase(e->window);
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        if (e->event != m_socket || e->window == m_socket)
            return;
        // The socket hears of children both leaving and arriving; another parent means this one
        // left.
        if (e->parent != m_socket) {
            m_children.erase(e->window);
            return;
        }
        const Reply<xcb_get_window_attributes_reply_t> a{
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, e->window), nullptr)};
        if (!a)
            return;
        Child &c = m_children[e->window];
        // The event carries no size. 0 x 0 never equals a known socket size, so fit() sends a
        // resize.
        c = {a->map_state != XCB_MAP_STATE_UNMAPPED, e->x, e->y, 0, 0};
        fit(e->window, c);
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (e->event != m_socket)
            return;
        if (e->window == m_socket) {
            m_width = e->width;
            m_height = e->height;
            // After a resize from 800 x 600 to 1024 x 768, children recorded at the old size no
            // longer match and are each resized.
            for (auto &child : m_children)
                fit(child.first, child.second);
            return;
        }
        const auto it = m_children.find(e->window);
        if (it == m_children.end())
            return;
        // A child that moves itself to (10, 0) is recorded there, and fit() then sends it back to
        // (0, 0).
        it->second.x = e->x;
        it->second.y = e->y;
        it->second.width = e->width;
        it->second.height = e->height;
        fit(it->first, it->second);
        return;
    }
    default:
        return; // errors about windows gone meanwhile, and events of an earlier socket
    }
}

void X11EmbedSocket::fit(quint32 child, Child &c)
{
    // A child already in place gets no request, so the ConfigureNotify confirming a resize does
    // not start another.
    if (m_width <= 0 || m_height <= 0 || (c.x == 0 && c.y == 0 && c.width == m_width && c.height == m_height))
        return;
    const uint32_t values[] = {0, 0, uint32_t(m_width), uint32_t(m_height)};
    xcb_configure_window(m_connection, child,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // Taken as done: its ConfigureNotify confirms it, or tells where it went instead.
    c.x = c.y = 0;
    c.width = m_width;
    c.height = m_height;
}

void X11EmbedSocket::notify()
{
    const bool mapped = childMapped();
    if (mapped == m_lastMapped)
        return;
    // Stored before the call, so that a nested notify() does not report the same change twice.
    m_lastMapped = mapped;
    // Calls a copy, since the listener may replace m_listener or destroy this object while it
    // runs; no member is touched afterwards.
    if (const std::function<void(bool)> listener = m_listener)
        listener(mapped);
}

} // namespace kovnel
