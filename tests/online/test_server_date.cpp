// The server date of the core, asked of the stand-in's "ztime2.php" over loopback.
#include "StandInFixture.h"

#include <gtest/gtest.h>

using kvserver::Fault;

namespace {

class ServerDate : public kvtest::StandInFixture {
protected:
    std::string date() { return kv::js::text(game().login, "ordinalDate"); }
};

} // namespace

TEST_F(ServerDate, StartUpAsksAndStoresTheDate)
{
    server.setDate(2027, 5);
    startGame(onlineOptions());
    ASSERT_TRUE(settle());
    EXPECT_EQ(date(), "2027-5");
    auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/ztime2.php");
    EXPECT_EQ(log[0].query, "1700000000");

    // Asked again only once 100 s have passed.
    server.setDate(2027, 6);
    game().kavor.refreshServerTime();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().size(), 1u);
    clock().advance(101000);
    game().kavor.refreshServerTime();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(date(), "2027-6");
}

TEST_F(ServerDate, FailedOrGarbledAnswersKeepTheDate)
{
    server.setDate(2027, 5);
    startGame(onlineOptions());
    ASSERT_TRUE(settle());
    Fault faults[] = {
        {Fault::Kind::Status, 0, 500, "2030x100", 1},  // an error page that happens to look like a date
        {Fault::Kind::Status, 0, 200, "2030x400", 1},  // no such day
        {Fault::Kind::Garbage, 0, 0, "", 1},
        {Fault::Kind::Close, 0, 0, "", -1},
    };
    for (const auto& f : faults) {
        server.clearFaults();
        server.addFault("/ztime2.php", f);
        clock().advance(101000);
        size_t before = server.requests().size();
        game().kavor.refreshServerTime();
        ASSERT_TRUE(settle());
        EXPECT_GT(server.requests().size(), before);
        EXPECT_EQ(date(), "2027-5");
    }
}
