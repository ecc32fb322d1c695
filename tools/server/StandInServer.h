#pragma once
// kavor-vensik-server: a loopback stand-in for the game's outside services, so the online parts
// can be played and tested without the hosted ones.
//   - realtime JSON databases over their REST interface: the default one at "/", named ones at
//     "/<name>.db/" (".db" cannot be part of a key, so the two never mix);
//   - the cloud-save scripts "kvsaves/save.php" and "kvsaves/load.php";
//   - the server date "ztime2.php";
//   - static files (the more-games list) from a folder.
// Test controls: seed, snapshot and reset a database, a request log, faults per route.
// Everything runs behind one lock; the data file (when given) is rewritten after every change.
#include "server/RealtimeTree.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace kvserver {

struct ServerOptions {
    std::string host = "127.0.0.1";  // a loopback address; anything else is refused
    int port = 0;                    // 0: a free port chosen by the system
    std::filesystem::path dataFile;  // empty: kept in memory only
    std::filesystem::path staticDir; // empty: no static files
    size_t maxBodyBytes = 1u << 20;  // database writes
    size_t maxSaveBytes = 8u << 20;  // cloud-save uploads
    std::function<int64_t()> clock;  // milliseconds since 1970; empty: the system clock
    uint64_t seed = 1;               // random part of push ids
};

// A fault for requests whose path starts with a prefix ("/bugs", "/arena.db/", "/ztime2.php").
struct Fault {
    enum class Kind {
        Delay,    // wait delayMs, then answer as usual (past the client's time-out, usually)
        Close,    // close the connection without any answer
        Status,   // answer with status and body instead
        Truncate, // send the usual status line and half of the usual body, then close
        Garbage,  // status 200 with a body that is no JSON
    };
    Fault(Kind kind_ = Kind::Status, int delayMs_ = 0, int status_ = 500, std::string body_ = {}, int times_ = -1,
          std::string method_ = {})
        : kind(kind_), delayMs(delayMs_), status(status_), body(std::move(body_)), times(times_),
          method(std::move(method_))
    {
    }
    Kind kind = Kind::Status;
    int delayMs = 0;
    int status = 500;
    std::string body;
    int times = -1;  // matching requests it applies to; -1: every one
    std::string method;  // only requests sent with this method ("POST"); empty: any
};

struct LoggedRequest {
    std::string method;   // as sent (a PATCH sent as POST shows as POST)
    std::string path;     // raw, before percent-decoding
    std::string query;    // raw, after the "?" (empty when none)
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    int status = 0;       // what was answered; 0 for a closed connection
};

class StandInServer {
public:
    explicit StandInServer(ServerOptions options = {});
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // Loads the data file, binds and serves on a thread of its own. False (and why) when the
    // host is not loopback, the port cannot be bound or the data file does not decode.
    bool start(std::string* why = nullptr);
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:PORT/": the web server and cloud-save server address.
    std::string baseUrl() const;
    // Root address of a database: "" is the default one at baseUrl().
    std::string databaseUrl(const std::string& name = "") const;

    // ---- Test controls ----
    void seed(const std::string& db, const json& value);
    json snapshot(const std::string& db) const;
    void reset(const std::string& db);
    void resetAll();
    // The date "ztime2.php" answers; year 0: the clock's date (UTC).
    void setDate(int year, int dayOfYear);
    void setClock(std::function<int64_t()> clock);
    void addFault(const std::string& pathPrefix, Fault fault);
    void clearFaults();
    std::vector<LoggedRequest> requests() const;
    void clearRequests();
    // The cloud-save slots: {user: {"pin": ..., "save": ...}}.
    json saveSlots() const;

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);
    void answer(const httplib::Request& req, httplib::Response& res, const std::string& rawPath,
                const std::string& rawQuery);
    void cloudSave(const std::string& body, httplib::Response& res);
    void cloudLoad(const std::string& body, httplib::Response& res);
    void serveStatic(const std::string& rawPath, httplib::Response& res);
    RealtimeTree& tree(const std::string& name);
    int64_t now() const;
    void persist();
    bool load(std::string& why);
    void closeConnection(const httplib::Request& req);
    void widenBacklog();

    ServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;  // the one lock over every database, slot, fault and log entry
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, std::unique_ptr<RealtimeTree>> trees_;
    json slots_ = json::object();
    int year_ = 0, day_ = 0;
    std::vector<std::pair<std::string, Fault>> faults_;
    std::vector<LoggedRequest> log_;
    uint64_t treeSeed_;
};

} // namespace kvserver
