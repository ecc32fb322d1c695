#pragma once
// Cloud saves: `saveCloud` uploads the whole save record to the cloud-save server under the
// player's name and PIN; `loadCloud` downloads it, shows what would change and, once the player
// confirms, makes it the running save (written to "save3.json" and loaded as at start).
#include "core/Neighbours.h"
#include "platform/io/Json.h"
#include "toolkit/scrOptionsCloud.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
struct HttpResponse;

class CloudSaves : public MainCloud {
public:
    explicit CloudSaves(Game& game);
    ~CloudSaves() override;

    void saveCloud() override;
    void loadCloud() override;

    // What the options' cloud panel shows while nothing has been entered; refused here too.
    static constexpr const char* defaultName = cloud::defaultName;
    static constexpr const char* defaultPin = cloud::defaultPin;
    // A name or PIN that can travel in the raw form body: not empty, and no "&", "=", "+", "%"
    // or control characters (they would change where the fields begin and end).
    static bool fitsForm(const std::string& value);

    // The request bodies exactly as the server reads them: fields joined by "&", nothing encoded.
    static std::string uploadBody(const std::string& name, const std::string& pin, const std::string& saveText);
    static std::string downloadBody(const std::string& name, const std::string& pin);

    // A download answer: its first three bytes skipped, then an error text (the word "error" in
    // any case within the first 20 bytes) or a save text.
    struct Answer {
        bool error = false;
        std::string text;
    };
    static Answer classify(const std::string& fileText);

    // The comparison lines of the confirmation box; nothing when the downloaded record lacks a
    // value a line needs. A value the current record lacks shows as "-".
    std::optional<std::vector<std::string>> comparisonLines(const json& current, const json& downloaded) const;

    // The downloaded record made fit to load: nothing when it is no save at all; times that
    // cannot be (a start in the future, a finish past start plus the trip) are clamped.
    std::optional<json> validated(json record) const;

    // True while an upload or a download is under way (one at a time).
    bool busy() const { return busy_; }

private:
    bool credentials(std::string& name, std::string& pin);
    // No request under way and both credentials fit: true with them filled in.
    bool ready(std::string& name, std::string& pin);
    void prepareRecord();
    void uploaded(const HttpResponse& r);
    void downloaded(const HttpResponse& r);
    void confirmLoad(const json& record);

    Game& game_;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kv
