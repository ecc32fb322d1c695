// kavor-vensik-server: runs the stand-in for the game's outside services on this machine until
// interrupted. See the README ("Playing the online parts locally").
#include "server/StandInServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Written by the signal handler and polled by main's wait loop; volatile sig_atomic_t is a type a
// handler may portably write.
volatile std::sig_atomic_t quit = 0;

void onSignal(int) { quit = 1; }

int usage()
{
    std::cerr << "usage: kavor-vensik-server [--port N] [--data FILE] [--static DIR] [--date YYYYxDDD]\n"
                 "  --port N     port on 127.0.0.1 (default: a free one, printed at start)\n"
                 "  --data FILE  keep the databases and cloud saves in FILE (default: memory only)\n"
                 "  --static DIR serve the files of DIR (the more-games list)\n"
                 "  --date D     the server date to answer, e.g. 2027x005 (default: today)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    kvserver::ServerOptions options;
    int year = 0, day = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the option's value, so the loop doesn't read it as an option. As the last
        // argument an option gets null, its condition fails, and the chain falls through to
        // usage().
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--port" && (v = value())) options.port = std::atoi(v);
        else if (a == "--data" && (v = value())) options.dataFile = v;
        else if (a == "--static" && (v = value())) options.staticDir = v;
        else if (a == "--date" && (v = value())) {
            // %d reads decimal despite leading zeros: "2027x005" gives year 2027, day 5. Day 366
            // is accepted for any year.
            if (std::sscanf(v, "%dx%d", &year, &day) != 2 || day < 1 || day > 366) return usage();
        } else return usage();
    }
    kvserver::StandInServer server(options);
    std::string why;
    // Must come before the addresses are printed: with port 0 the real port is known only once the
    // server is bound. Failure exits with 1, bad arguments with 2.
    if (!server.start(&why)) {
        std::cerr << "kavor-vensik-server: " << why << "\n";
        return 1;
    }
    // Year 0 means no date was given, so the clock's date stays in use.
    if (year) server.setDate(year, day);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::cout << "kavor-vensik-server on " << server.baseUrl() << "\n"
              << "Start the game with:\n"
              << "  --set webServer=" << server.baseUrl() << " --set cloudSaveServer=" << server.baseUrl() << "\n"
              << "  --set errorReportsDatabase=" << server.databaseUrl("bugs")
              << " --set arenaDatabase=" << server.databaseUrl("arena")
              << " --set guildDatabase=" << server.databaseUrl("guild") << "\n"
              << "Ctrl+C stops it." << std::endl;
    while (!quit) ::pause();
    // Runs on the main thread, because a signal handler may not take locks or wait for threads.
    server.stop();
    return 0;
}
