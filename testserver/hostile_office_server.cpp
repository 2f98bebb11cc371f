/*
 * Sends every request on to a normal fake office and then, unless the path or the mode lets the
 * answer through, spoils that answer before the client gets it. The real answer is fetched first,
 * so a write takes effect in the office even when the client receives rubbish. Helpers at the top
 * bend parsed JSON in place or build large bodies once for reuse. The mode, kind and turn are
 * atomics, because tests change them while server threads read them. Slow answers watch a stop
 * flag, which lets stop() end them and join the listening thread.
 */
#include "testserver/hostile_office_server.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace kovnel::fake {

namespace {

using J = nlohmann::ordered_json;

// The order here is the order of answering in turn, and fromName() searches this list too: a kind
// left out of it could be chosen only through answerWith().
const std::vector<HostileAnswer> kAll{
    HostileAnswer::malformedJson, HostileAnswer::wrongTypes,  HostileAnswer::nullObjects,
    HostileAnswer::hugeStrings,   HostileAnswer::oddIds,      HostileAnswer::html,
    HostileAnswer::emptyBody,     HostileAnswer::deepNesting, HostileAnswer::drip,
    HostileAnswer::resetMidBody,  HostileAnswer::hugeErrorTitle, HostileAnswer::gzipBomb,
};

// Turkish words with spaces, so that a screen that wraps the text has places to break it.
std::string longText(size_t bytes)
{
    // Appended whole, so the text never ends inside a multi-byte UTF-8 character; the result may
    // therefore run past the wanted size by less than one piece.
    static const std::string piece = "Çok uzun bir sunucu metni, şöyle ki ağır ve öğütücü; ";
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
}

// Changes members of objects in place. {"total":3,"items":[1]} becomes {"total":"sayı
// değil","items":{"0":[1]}}: a list held by a member is wrapped but its elements are not visited.
// Nulls stay, and so do plain values directly in a top-level list.
void wrongTypes(J &j)
{
    if (j.is_array()) {
        for (J &e : j)
            wrongTypes(e);
        return;
    }
    if (!j.is_object())
        return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        J &v = it.value();
        if (v.is_number())
            v = "sayı değil";
        else if (v.is_string())
            v = 12345;
        else if (v.is_boolean())
            v = "evet";
        else if (v.is_array())
            v = J{{"0", v}};
        else if (v.is_object())
            wrongTypes(v);
    }
}

// Goes one level down, plus the elements of a list held by a member:
// {"items":[{"id":1}],"total":1} becomes {"items":[null],"total":1}. A top-level object is not
// replaced here, since the caller decides that.
void nullObjects(J &j)
{
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            J &v = it.value();
            if (v.is_object())
                v = nullptr;
            else if (v.is_array())
                for (J &e : v)
                    if (e.is_object())
                        e = nullptr;
        }
    } else if (j.is_array()) {
        for (J &e : j)
            if (e.is_object())
                e = nullptr;
    }
}

// Stands for a long text in an answer until the answer is written out.
constexpr std::string_view kLongTextMark = "\"kovnel-hostile-long-text\"";

// The 10 MB text, written as JSON once: written anew for every answer (byte by byte, checking
// the UTF-8) it took an unoptimised server seconds per answer on a busy machine, often longer
// than the client waits for the first byte.
const std::string &longTextJson()
{
    // The dumped text brings its own quotes, which is why it can replace a mark together with the
    // mark's quotes. Request threads that arrive during the first call wait for this one
    // initialisation.
    static const std::string written = J(longText(10 * 1024 * 1024)).dump();
    return written;
}

// Walks depth first in the order of the document, changing values and not keys. The budget is
// passed by reference, so it is shared by all branches and the walk stops once it is used up.
void hugeStrings(J &j, int &left)
{
    if (left <= 0)
        return;
    if (j.is_string()) {
        // The mark goes in without its quotes, because dump() adds them again; withLongTexts()
        // then finds the full mark.
        j = std::string(kLongTextMark.substr(1, kLongTextMark.size() - 2));
        --left;
    } else if (j.is_structured()) {
        for (J &e : j)
            hugeStrings(e, left);
    }
}

// The answer as JSON text, each mark replaced by the long text.
std::string withLongTexts(const J &j)
{
    const std::string small = j.dump();
    const std::string &text = longTextJson();
    std::string out;
    size_t from = 0;
    // Copies what lies between marks and puts the long text where each mark was. In
    // {"a":MARK,"b":1} the mark is found at 5, so {"a": is copied first, and the append after the
    // loop brings ,"b":1}.
    for (size_t at; (at = small.find(kLongTextMark, from)) != std::string::npos; from = at + kLongTextMark.size()) {
        out.reserve(out.size() + (at - from) + text.size());
        out.append(small, from, at - from);
        out += text;
    }
    out.append(small, from);
    return out;
}

// An empty page whose list is padded with 20 MB of spaces, gzip-compressed at about 1000:1:
// valid JSON once unpacked, but a client has to unpack all of it to know.
const std::string &gzipBombBody()
{
    static const std::string packed = [] {
        const std::string plain = "{\"items\":[" + std::string(20 * 1024 * 1024, ' ') + "],\"total\":0}";
        z_stream z{};
        // 15 + 16: a gzip header and trailer around the deflate stream
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return std::string();
        // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
        // complete the stream without a loop.
        std::string out(deflateBound(&z, uLong(plain.size())), '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
        z.avail_in = uInt(plain.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        const int done = deflate(&z, Z_FINISH);
        // Cuts the buffer from the worst-case size to the bytes really written; zero bytes left
        // behind the gzip trailer would otherwise be sent too.
        out.resize(z.total_out);
        deflateEnd(&z);
        return done == Z_STREAM_END ? out : std::string();
    }();
    return packed;
}

// Accepts "id" and longer names ending in "Id", with case counting: "caseId" matches, while "Id"
// alone, "paid" and "caseIds" do not.
bool isIdKey(const std::string &key)
{
    return key == "id" || (key.size() > 2 && key.compare(key.size() - 2, 2, "Id") == 0);
}

// The turn is shared through the recursion, so successive ids differ: 7, 8, 9, 10, 11 become -1,
// 0, the smallest signed 64-bit value, the largest unsigned one, and -1 again. Ids that are texts
// or null are left alone.
void oddIds(J &j, int &turn)
{
    if (j.is_array()) {
        for (J &e : j)
            oddIds(e, turn);
        return;
    }
    if (!j.is_object())
        return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        J &v = it.value();
        if (isIdKey(it.key()) && v.is_number_integer()) {
            switch (turn++ % 4) {
            case 0: v = -1; break;
            case 1: v = 0; break;
            case 2: v = std::numeric_limits<std::int64_t>::min(); break;
            default: v = std::numeric_limits<std::uint64_t>::max(); break;
            }
        } else if (v.is_structured()) {
            oddIds(v, turn);
        }
    }
}

bool passesThrough(const std::string &path)
{
    // rfind with position 0 tests only the start of the path, while "/health" must match in full.
    return path.rfind("/api/auth/", 0) == 0 || path == "/health";
}

} // namespace

HostileOfficeServer::HostileOfficeServer()
{
    // One request per connection, as the office itself does: stopping never waits for an idle
    // keep-alive socket.
    m_front.set_keep_alive_max_count(1);
    m_front.set_payload_max_length(64 * 1024 * 1024);
    const auto handler = [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); };
    // One catch-all pattern per verb, so the choice between a real and a hostile answer is made in
    // handle() alone.
    m_front.Get(".*", handler);
    m_front.Post(".*", handler);
    m_front.Put(".*", handler);
    m_front.Delete(".*", handler);
    m_front.Patch(".*", handler);
}

// A std::thread destroyed while still joinable ends the program, hence the stop here; after an
// earlier stop() there is no thread left to join.
HostileOfficeServer::~HostileOfficeServer() { stop(); }

int HostileOfficeServer::start(int port)
{
    // The office comes first because forward() needs its port. If the front then fails to bind,
    // the office keeps running until stop() or the destructor.
    if (m_office.start() <= 0)
        return -1;
    m_stopping = false;
    m_port = port == 0 ? m_front.bind_to_any_port("127.0.0.1") : (m_front.bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port <= 0)
        return m_port;
    m_thread = std::thread([this] { m_front.listen_after_bind(); });
    // Returns only once the listener runs, so that a stop() right afterwards has a running server
    // to end.
    while (!m_front.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_port;
}

void HostileOfficeServer::stop()
{
    // Set before the front is stopped: the join below waits for open answers, and a drip ends only
    // when it sees this flag.
    m_stopping = true;
    if (m_thread.joinable()) {
        m_front.stop();
        m_thread.join();
    }
    // The office goes last, so requests still being finished by the front can reach it.
    m_office.stop();
}

std::vector<HostileAnswer> HostileOfficeServer::all() { return kAll; }

const char *HostileOfficeServer::name(HostileAnswer kind)
{
    switch (kind) {
    case HostileAnswer::malformedJson: return "malformedJson";
    case HostileAnswer::wrongTypes: return "wrongTypes";
    case HostileAnswer::nullObjects: return "nullObjects";
    case HostileAnswer::hugeStrings: return "hugeStrings";
    case HostileAnswer::oddIds: return "oddIds";
    case HostileAnswer::html: return "html";
    case HostileAnswer::emptyBody: return "emptyBody";
    case HostileAnswer::deepNesting: return "deepNesting";
    case HostileAnswer::drip: return "drip";
    case HostileAnswer::resetMidBody: return "resetMidBody";
    case HostileAnswer::hugeErrorTitle: return "hugeErrorTitle";
    case HostileAnswer::gzipBomb: return "gzipBomb";
    }
    return "?";
}

std::optional<HostileAnswer> HostileOfficeServer::fromName(const std::string &wanted)
{
    for (const HostileAnswer kind : kAll)
        if (wanted == name(kind))
            return kind;
    return std::nullopt;
}

void HostileOfficeServer::answerWith(HostileAnswer kind)
{
    // The kind is stored before the mode, so a request that sees the fixed mode also sees the kind
    // meant for it.
    m_kind = int(kind);
    m_mode = Mode::fixed;
}

void HostileOfficeServer::answerInTurn()
{
    m_turn = 0;
    m_mode = Mode::inTurn;
}

void HostileOfficeServer::passThrough() { m_mode = Mode::passThrough; }

// Returns true after the full time and false as soon as a stop is seen. It sleeps in slices of at
// most 10 ms, which bounds how long a stop has to wait; a zero duration returns true at once
// unless stopping.
bool HostileOfficeServer::sleepUnlessStopping(std::chrono::milliseconds d)
{
    const auto until = std::chrono::steady_clock::now() + d;
    while (!m_stopping) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(10)));
    }
    return false;
}

void HostileOfficeServer::forward(const httplib::Request &req, httplib::Response &res)
{
    httplib::Client client("127.0.0.1", m_office.port());
    client.set_read_timeout(std::chrono::seconds(30));
    httplib::Headers headers;
    for (const char *name : {"Authorization", "Accept"})
        if (req.has_header(name))
            headers.emplace(name, req.get_header_value(name));
    const std::string contentType = req.get_header_value("Content-Type");
    const auto send = [&]() -> httplib::Result {
        if (req.method == "GET")
            return client.Get(req.target, headers);
        if (req.method == "DELETE")
            return client.Delete(req.target, headers);
        // httplib has already split a multipart body into its parts, so the form is built anew and
        // the client library picks a new boundary; the old Content-Type would name the wrong one.
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormDataItems items;
            for (const auto &[name, file] : req.files)
                items.push_back({name, file.content, file.filename, file.content_type});
            return req.method == "PUT" ? client.Put(req.target, headers, items) : client.Post(req.target, headers, items);
        }
        if (req.method == "PUT")
            return client.Put(req.target, headers, req.body, contentType);
        if (req.method == "PATCH")
            return client.Patch(req.target, headers, req.body, contentType);
        return client.Post(req.target, headers, req.body, contentType);
    };
    const httplib::Result answer = send();
    // No answer at all from the office becomes a 502 with a JSON body, which handle() may then
    // bend like any other.
    if (!answer) {
        res.status = 502;
        res.set_content(R"({"title":"Ofis sunucusuna ulaşılamadı."})", "application/json");
        return;
    }
    res.status = answer->status;
    res.body = answer->body;
    // Only headers that describe the content are copied. Length and connection headers belong to
    // the exchange with the office, and the front writes its own for the body it sends.
    for (const auto &[name, value] : answer->headers)
        if (name == "Content-Type" || name == "Content-Disposition")
            res.set_header(name, value);
}

void HostileOfficeServer::handle(const httplib::Request &req, httplib::Response &res)
{
    forward(req, res);
    const Mode mode = m_mode;
    if (mode == Mode::passThrough || passesThrough(req.path))
        return;
    // A request that passed through above uses up no turn. With 12 kinds, the request at turn 12
    // starts over at index 0.
    const HostileAnswer kind = mode == Mode::fixed ? HostileAnswer(m_kind.load())
                                                   : kAll[size_t(m_turn++) % kAll.size()];
    // Counts the request even if its kind needs JSON and the answer is left as it was.
    ++m_hostile;
    // Only a JSON answer of the office can be bent; anything else (a file) stays as it is for
    // the kinds that bend one.
    J real = J::parse(res.body, nullptr, false);
    const bool json = !res.body.empty() && !real.is_discarded();
    const auto sendJson = [&res](int status, const J &value) {
        res.status = status;
        res.set_content(value.dump(), "application/json; charset=utf-8");
    };
    switch (kind) {
    case HostileAnswer::malformedJson:
        res.status = 200;
        // {"total":12} has 12 bytes, so the client gets {"tota{" and an object that is never
        // closed. An empty answer becomes just {".
        res.set_content(res.body.substr(0, res.body.size() / 2) + "{\"", "application/json");
        return;
    case HostileAnswer::wrongTypes:
        if (json) {
            wrongTypes(real);
            sendJson(200, real);
        }
        return;
    case HostileAnswer::nullObjects:
        if (json) {
            // The path length picks one of two forms, so a given path gets the same form each
            // time: an object answer on a 10-character path becomes null as a whole, on a
            // 13-character path only the objects inside it do.
            if (real.is_object() && (req.path.size() % 2 == 0))
                real = nullptr;
            else
                nullObjects(real);
            sendJson(200, real);
        }
        return;
    case HostileAnswer::hugeStrings:
        if (json) {
            // Three texts of 10 MB make an answer of about 30 MB. The office's status is kept,
            // unlike in the two kinds above.
            int left = 3;
            hugeStrings(real, left);
            res.set_content(withLongTexts(real), "application/json; charset=utf-8");
        }
        return;
    case HostileAnswer::oddIds:
        if (json) {
            int turn = 0;
            oddIds(real, turn);
            sendJson(res.status, real);
        }
        return;
    case HostileAnswer::html:
        res.status = 200;
        res.set_content("<html><head><title>502 Bad Gateway</title></head><body><center><h1>502 Bad Gateway"
                        "</h1></center><hr><center>nginx</center></body></html>",
                        "text/html");
        return;
    case HostileAnswer::emptyBody:
        res.status = 200;
        res.set_content(std::string(), "application/json");
        return;
    case HostileAnswer::deepNesting:
        res.status = 200;
        // Valid JSON of only 200,000 bytes: what it strains is a parser's depth, not its memory
        // for text.
        res.set_content(std::string(100000, '[') + std::string(100000, ']'), "application/json");
        return;
    case HostileAnswer::drip: {
        // Shared with the provider below, which runs after this function has returned; an empty
        // answer becomes {} to have something to drip.
        auto body = std::make_shared<std::string>(res.body.empty() ? std::string("{}") : res.body);
        const std::string type = res.get_header_value("Content-Type").empty() ? "application/json"
                                                                                : res.get_header_value("Content-Type");
        res.body.clear();
        // The full length is announced, then each call sends the byte at the offset. The interval
        // is read for every byte, so a change reaches open drips as well. At the default 1000 ms,
        // 300 bytes take five minutes.
        res.set_content_provider(body->size(), type, [this, body](size_t offset, size_t, httplib::DataSink &sink) {
            if (!sleepUnlessStopping(std::chrono::milliseconds(m_dripMs.load())) || !sink.is_writable())
                return false;
            return sink.write(body->data() + offset, 1);
        });
        return;
    }
    case HostileAnswer::resetMidBody: {
        // Half of a body of 0 or 1 bytes would be nothing, so 64 spaces stand in and 32 of them
        // are sent.
        auto body = std::make_shared<std::string>(res.body.size() < 2 ? std::string(64, ' ') : res.body);
        const std::string type = res.get_header_value("Content-Type").empty() ? "application/json"
                                                                                : res.get_header_value("Content-Type");
        res.body.clear();
        res.status = 200;
        res.set_content_provider(body->size(), type, [this, body](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset == 0)
                sink.write(body->data(), body->size() / 2);
            // Let the client read the head first: a connection that closes before it has seen
            // one makes the network layer quietly send the request again.
            sleepUnlessStopping(std::chrono::milliseconds(150));
            // Returning false before the announced length is reached makes the server drop the
            // connection, which the client sees as a body cut short.
            return false;
        });
        return;
    }
    case HostileAnswer::gzipBomb:
        res.status = 200;
        // with parameters, so that the server does not compress the body a second time
        res.set_content(gzipBombBody(), "application/json; charset=utf-8");
        // Tells the client to unpack the body; without this header it would take the packed bytes
        // for the JSON itself.
        res.set_header("Content-Encoding", "gzip");
        return;
    case HostileAnswer::hugeErrorTitle: {
        // Written once and kept, since dumping 5 MB means checking its UTF-8 byte by byte.
        static const std::string written = J{{"title", longText(5 * 1024 * 1024)}, {"status", 500}}.dump();
        res.status = 500;
        res.set_content(written, "application/json; charset=utf-8");
        return;
    }
    }
}

} // namespace kovnel::fake
