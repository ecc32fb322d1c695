#pragma once
// The server date: year and day of year from the game's web server ("ztime2.php"), stored as
// `ordinalDate` of `login` for the once-a-day features.
#include <optional>
#include <string>

namespace kv {

class Game;

class ServerTime {
public:
    explicit ServerTime(Game& game) : game_(game) {}

    // Sends the request unless one went out less than 100 s ago (by `ordinalDateSeconds` of
    // `login`). With no web server address set, takes the local calendar day at once.
    void refresh();
    // The local calendar day of a wall-clock second in the stored form ("2024-37").
    static std::string localDate(double seconds);
    // "2024x37" -> "2024-37". Only two whole numbers with a day of 1 to 366 count.
    static std::optional<std::string> parseAnswer(const std::string& body);
    // The address asked: the web server address, "ztime2.php?" and the wall-clock seconds.
    std::string requestUrl(double seconds) const;
    int requestsSent() const { return sent_; }

private:
    Game& game_;
    int sent_ = 0;
};

} // namespace kv
