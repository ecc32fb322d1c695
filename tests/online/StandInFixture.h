#pragma once
// A headless game whose outside services all point at an in-process stand-in server on loopback.
// Answers arrive in real time, so tests run frames until what they wait for has happened
// (bounded; a healthy answer takes a few milliseconds).
#include "support/GameFixture.h"

#include "server/StandInServer.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace kvtest {

class StandInFixture : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        // A proxy from the environment must not sit between the game and its loopback server.
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    }

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
    }

    void TearDown() override { game_.reset(); }

    // Options with every service address on the stand-in.
    kv::GameOptions onlineOptions()
    {
        auto o = options();
        o.services["webServer"] = server.baseUrl();
        o.services["cloudSaveServer"] = server.baseUrl();
        o.services["errorReportsDatabase"] = server.databaseUrl("bugs");
        o.services["arenaDatabase"] = server.databaseUrl("arena");
        o.services["guildDatabase"] = server.databaseUrl("guild");
        o.services["gameName"] = "Kavor Vensik";
        return o;
    }

    // Runs frames (the clock stands still) until done holds; false when the time ran out.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            game().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until every request of the game has been answered.
    bool settle() { return waitFor([this] { return game().http().inFlight() == 0; }); }
    // The node at a slash-separated path of one stand-in database; null when it is not there.
    json node(const std::string& database, const std::string& path)
    {
        json j = server.snapshot(database);
        for (size_t a = 0, b; a <= path.size(); a = b + 1) {
            b = path.find('/', a);
            if (b == std::string::npos) b = path.size();
            std::string k = path.substr(a, b - a);
            if (!j.is_object() || !j.contains(k)) return nullptr;
            j = j[k];
        }
        return j;
    }

    kvserver::StandInServer server;
};

} // namespace kvtest
