#include "platform/net/Http.h"

#include <gtest/gtest.h>

TEST(HttpForms, EncodingKeepsEveryByteIntact)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},
                 {"plain-._~AZaz09", "plain-._~AZaz09"},
                 {"a b&c=d+e/f", "a%20b%26c%3Dd%2Be%2Ff"},
                 {"Zm9v+/8=", "Zm9v%2B%2F8%3D"},
                 {"\xC3\xA9\n", "%C3%A9%0A"}};
    for (const auto& c : cases) EXPECT_EQ(kv::urlEncode(c.in), c.out) << c.in;
    EXPECT_EQ(kv::formBody({{"user_id", "ann lee"}, {"pin", "0042"}, {"save", "ab+/=="}}),
              "user_id=ann%20lee&pin=0042&save=ab%2B%2F%3D%3D");
}
