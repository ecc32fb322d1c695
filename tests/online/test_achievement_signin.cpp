// The achievement service's platform side, through scripted stand-ins for the phone games service
// and the desktop store: the sign-in states, the player's name, unlocks and leaderboard scores.
#include "online/ostrelAchievements.h"
#include "support/GameFixture.h"

using namespace kv;

namespace {

struct Calls {
    int inits = 0;
    std::vector<bool> signIns;
    int nameRequests = 0;
    std::vector<std::string> unlocked;
    std::vector<std::pair<std::string, double>> scores;
    std::function<void()> initDone;
    std::function<void(const PhoneGamesService::Answer&)> signInDone, nameDone;
};

class ScriptedPhone : public PhoneGamesService {
public:
    explicit ScriptedPhone(Calls& c) : c_(c) {}
    void init(std::function<void()> done) override
    {
        ++c_.inits;
        // Kept and not called, so the service stays in its waiting state until the test runs
        // initDone.
        c_.initDone = std::move(done);
    }
    void signIn(bool userInitiated, std::function<void(const Answer&)> done) override
    {
        c_.signIns.push_back(userInitiated);
        c_.signInDone = std::move(done);
    }
    void getAccountName(std::function<void(const Answer&)> done) override
    {
        ++c_.nameRequests;
        c_.nameDone = std::move(done);
    }
    void unlockAchievement(const std::string& id) override { c_.unlocked.push_back(id); }
    // The completion callback is dropped: a score is recorded but never confirmed to the service.
    void submitScore(const std::string& board, double score, std::function<void()>) override
    {
        c_.scores.emplace_back(board, score);
    }

private:
    Calls& c_;
};

class ScriptedStore : public DesktopStore {
public:
    // An empty user stands for a store that can't tell who is playing.
    ScriptedStore(Calls& c, std::optional<std::string> user) : c_(c), user_(std::move(user)) {}
    std::optional<std::string> getUserName() override { return user_; }
    void setAchievementUnlocked(const std::string& apiName) override { c_.unlocked.push_back(apiName); }
    void setHighScore(const std::string& board, double value, std::function<void()>) override
    {
        c_.scores.emplace_back(board, value);
    }

private:
    Calls& c_;
    std::optional<std::string> user_;
};

class SignInTest : public kvtest::GameFixture {
protected:
    // A started game of the target, and a service of the game's catalogue over the stand-ins.
    std::unique_ptr<OstrelAchievements> service(const std::string& target, bool phone, bool store,
                                                std::optional<std::string> user = std::nullopt)
    {
        auto o = options();
        o.target = target;
        // Of the targets used in these tests, win32 is the one that also needs the store option
        // set.
        if (target == "win32") o.store = "desktop";
        makeGame(o).start();
        AchievementServices s;
        if (phone) s.phone = std::make_unique<ScriptedPhone>(calls);
        if (store) s.store = std::make_unique<ScriptedStore>(calls, std::move(user));
        return loadMainAchievements(game(), std::move(s));
    }
    std::vector<std::string> toasts()
    {
        std::vector<std::string> out;
        for (const auto& t : game().ostrelMsgs->toasts()) out.push_back(t.text);
        return out;
    }
    Calls calls;
};

PhoneGamesService::Answer ok(std::string name = "", std::string account = "")
{
    PhoneGamesService::Answer a;
    a.name = std::move(name);
    a.accountName = std::move(account);
    return a;
}

// A failed answer carries a code and a message, which the service joins with a slash in its
// toasts: code 7 and "denied" end as "7/denied".
PhoneGamesService::Answer failed(std::string code, std::string message)
{
    PhoneGamesService::Answer a;
    a.isError = true;
    a.errorCode = std::move(code);
    a.errorMessage = std::move(message);
    return a;
}

TEST_F(SignInTest, SignInAnswersAndNameAnswersLeadToTheirStates)
{
    struct Case {
        const char* name;
        PhoneGamesService::Answer signIn, who;
        int afterSignIn, end;
        std::vector<std::string> toasts;
        bool named;
    };
    // The name answer alone decides the end: state 9 with a name, 5 without one. A failed sign-in
    // adds its own toast but moves to state 5 just as a good one does, so the second row ends like
    // the first with one toast more.
    const Case cases[] = {
        {"both succeed", ok(), ok("Rook", "rook@mail"), 5, 9, {"Welcome Rook!"}, true},
        {"a failed sign-in still asks for the name", failed("7", "denied"), ok("Rook", "rook@mail"), 5, 9,
         {"Games.err1#Code: 7/denied", "Welcome Rook!"}, true},
        {"both fail", failed("7", "denied"), failed("4", "no account"), 5, 5,
         {"Games.err1#Code: 7/denied", "error@who:4/no account"}, false},
        {"the name fails", ok(), failed("4", "no account"), 5, 5, {"error@who:4/no account"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the record afresh, so that the counts and sign-in lists below belong to this case
        // alone.
        calls = {};
        auto s = service("android", true, false);
        // The console is searched for the answer line further down, and a line from the case
        // before would match too.
        console.clear();
        int handled = 0;
        s->gotNameHandler = [&] { ++handled; };
        EXPECT_EQ(s->_google_status, -1);
        ASSERT_TRUE(s->hasIniGoogle());
        s->iniGoogle();
        EXPECT_EQ(s->_google_status, 3);
        // One sign-in, marked as started by the user, because iniGoogle was called directly.
        EXPECT_EQ(calls.signIns, std::vector<bool>{true});
        // Runs the service's callback on the spot. The name request is made inside it, which is
        // why nameDone is already set when it is called below.
        calls.signInDone(c.signIn);
        EXPECT_EQ(s->_google_status, c.afterSignIn);
        EXPECT_EQ(calls.nameRequests, 1);
        calls.nameDone(c.who);
        EXPECT_EQ(s->_google_status, c.end);
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(js::flag(game().login, "google_ok"), c.named);
        // The login keeps the account name, while the toast greets with the display name:
        // "rook@mail" here against "Welcome Rook!" there.
        EXPECT_EQ(js::text(game().login, "playerName"), c.named ? "rook@mail" : "");
        EXPECT_EQ(handled, c.named ? 1 : 0);
        // The account itself reaches the console only.
        for (const auto& t : toasts()) EXPECT_EQ(t.find("rook@mail"), std::string::npos);
        EXPECT_EQ(consoleHas("answer@who:Rook/rook@mail"), c.named);
    }
}

TEST_F(SignInTest, WithoutAConnectedServiceTheSignInEndsAtOnce)
{
    auto s = service("android", false, false);
    ASSERT_TRUE(s->hasIniGoogle());
    s->iniGoogle();
    // The state is back at, or never left, the -1 it has before any sign-in, so nothing is left
    // waiting for an answer that can't come.
    EXPECT_EQ(s->_google_status, -1);
    // A phone service is handed over here, yet the linux target doesn't connect it: the target
    // decides, not the presence of the object.
    auto desktop = service("linux", true, false);
    EXPECT_FALSE(desktop->hasIniGoogle());
    EXPECT_FALSE(desktop->phoneConnected());
}

TEST_F(SignInTest, TheStartEventInitialisesOnceAndSignsInWhenTheSaveSaysSo)
{
    for (bool googleOk : {false, true}) {
        SCOPED_TRACE(googleOk);
        calls = {};
        auto s = service("android", true, false);
        // Set after the service exists but before the start event, so the service has to look at
        // the login later than its own creation.
        if (googleOk) game().login["google_ok"] = true;
        game().systemEvent(SystemEventType::applicationResume);
        // A resume must not initialise anything; only the start event does.
        EXPECT_EQ(calls.inits, 0);
        game().systemEvent(SystemEventType::applicationStart);
        EXPECT_EQ(s->_google_status, 1);
        // The second start arrives while the first initialisation is still unanswered, and must
        // not ask again.
        game().systemEvent(SystemEventType::applicationStart);
        EXPECT_EQ(calls.inits, 1);
        calls.initDone();
        // From state 1 the answer leads to 3, a sign-in under way, when the login has google_ok,
        // and otherwise to 2 with no sign-in asked for.
        EXPECT_EQ(s->_google_status, googleOk ? 3 : 2);
        EXPECT_EQ(calls.signIns.size(), googleOk ? 1u : 0u);
    }
}

TEST_F(SignInTest, UnlocksAndScoresReachTheConnectedServicesOnly)
{
    struct Case {
        const char* target;
        bool phone, store;
        std::vector<std::string> unlocked;
    };
    const Case cases[] = {
        {"android", true, false, {"kv_ach_kills1"}},
        {"win32", false, true, {"ACH_KILLS1"}},
        // The mobile store build keeps ids for its popups but connects nothing.
        {"ios", true, true, {}},
        {"linux", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        calls = {};
        auto s = service(c.target, c.phone, c.store);
        s->createAchievement(1);
        // The repeat must not reach the service, since the expected lists hold the id once.
        s->createAchievement(1);
        EXPECT_EQ(calls.unlocked, c.unlocked);
        s->submitScoresExt("Scores", 1234);
        s->submitScoresExt("", 99);
        // A target that passes on no unlocks must pass on no scores either, so the empty list
        // serves as the sign for both.
        if (c.unlocked.empty()) {
            EXPECT_TRUE(calls.scores.empty());
        } else {
            ASSERT_EQ(calls.scores.size(), 1u);
            EXPECT_EQ(calls.scores[0], (std::pair<std::string, double>{"Scores", 1234}));
        }
    }
}

TEST_F(SignInTest, TheDesktopStoreGreetsItsUserAndNamesThePlayer)
{
    auto s = service("win32", false, true, "Ada");
    // Counts the calls of the handler that tells the rest of the game the name is known; it must
    // be set before ini, which runs it at once.
    int handled = 0;
    s->gotNameHandler = [&] { ++handled; };
    ASSERT_TRUE(s->hasIni());
    ASSERT_NE(s->desktopStore(), nullptr);
    s->ini();
    EXPECT_EQ(toasts(), std::vector<std::string>{"Welcome Ada!"});
    EXPECT_EQ(js::text(game().login, "playerName"), "Ada");
    EXPECT_EQ(handled, 1);

    // With no user name the greeting is left out and playerName is not created at all, rather than
    // stored as an empty text.
    auto anonymous = service("win32", false, true);
    anonymous->ini();
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(js::has(game().login, "playerName"));
    EXPECT_FALSE(service("linux", false, true)->hasIni());
}

} // namespace
