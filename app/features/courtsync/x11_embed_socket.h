#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace kovnel {

// The embedder's side of a window that another process puts into one of this program's windows
// (the socket), as an XEmbed embedder does it: the other process creates its window as a child
// of the socket, so that no window manager ever sees it; this side follows, on an X connection
// of its own (Qt's connection keeps its own event masks), which of the socket's children are
// mapped, and keeps each of them the socket's size.
class X11EmbedSocket final : public QObject {
public:
    // Connects to the display named by DISPLAY; null when it cannot be reached.
    static std::unique_ptr<X11EmbedSocket> open();
    ~X11EmbedSocket() override;
    X11EmbedSocket(const X11EmbedSocket &) = delete;
    X11EmbedSocket &operator=(const X11EmbedSocket &) = delete;

    // Follows the children of `socket` from now on (and forgets an earlier socket's).
    void watch(quint32 socket);
    // Whether a child of the socket is mapped (viewable once the socket itself is).
    bool childMapped() const;
    // Called when childMapped() changes; also when the connection breaks (then with false).
    void setMappedListener(std::function<void(bool)> listener) { m_listener = std::move(listener); }

private:
    struct Child {
        bool mapped = false;
        int x = 0, y = 0, width = 0, height = 0;
    };

    explicit X11EmbedSocket(xcb_connection_t *connection);
    void drain();
    void handle(const void *event); // an xcb_generic_event_t
    void fit(quint32 child, Child &c);
    void notify();

    xcb_connection_t *m_connection;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_socket = 0;
    int m_width = 0, m_height = 0;
    std::map<quint32, Child> m_children;
    bool m_lastMapped = false;
    std::function<void(bool)> m_listener;
};

} // namespace kovnel
