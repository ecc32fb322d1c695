// The hair tint: its definition, and what a hair record may set (records come from saves and
// from other players).
#include "platform/display/Shapes.h"
#include "toolkit/ostrelShaderMulti.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

namespace {

// Follows the hair tint from its definition to the colour it produces. SetUp registers the
// definition, then applyHairTint reads a JSON list of parameter records, sets the acceptable ones
// on the shape's fill effect and returns how many it took. The tests read the result back through
// p(), through the effect's matrix or by applying the effect to a sample colour. Registration has
// to come first, since with an empty registry nothing is applied.
class TintTest : public ::testing::Test {
protected:
    FillEffects effects;
    std::shared_ptr<Rect> hair = Rect::make(10, 10);
    void SetUp() override { effects.registerEffect(ostrelShaderMulti()); }
    // Needs an effect already set on the shape and a name in node.parameter form, such as
    // "hue.angle", because the result is dereferenced unchecked.
    double p(const char* name) { return *hair->effectParam(name); }
};

} // namespace

TEST_F(TintTest, DefinitionIsAChainOfThreeNodes)
{
    auto d = ostrelShaderMulti();
    EXPECT_EQ(d.fullName(), "filter.custom.ostrelMulti");
    ASSERT_EQ(d.nodes.size(), 3u);
    EXPECT_EQ(d.nodes[0].name, "hue");
    // Each later node names the one before it as input, which fixes the order hue, saturate,
    // brightness.
    EXPECT_EQ(d.nodes[1].input, "hue");
    EXPECT_EQ(d.nodes[2].input, "saturate");
    EXPECT_EQ(d.output, "brightness");
}

TEST_F(TintTest, NeutralHairLeavesTheImageUnchangedAndLowSaturationGreys)
{
    json neutral = json::parse(R"([{"prm1":"hue","prm2":"angle","val":0},
                                   {"prm1":"saturate","prm2":"intensity","val":1}])");
    EXPECT_EQ(applyHairTint(effects, *hair, neutral), 2);
    EXPECT_EQ(hair->effect().kind, EffectKind::Tint);
    // Brightness is not in the record, so its default must be neutral too for the matrix to be the
    // identity.
    EXPECT_TRUE(hair->effect().matrix().identity());

    json grey = json::parse(R"([{"prm1":"saturate","prm2":"intensity","val":0.2}])");
    applyHairTint(effects, *hair, grey);
    // Untouched red would have a spread of 1 and a green of 0, so both bounds below fail if the
    // tint has no effect.
    Color c = hair->effect().apply({1, 0, 0, 1});
    // Red at a fifth of its saturation: the channels close in on each other.
    EXPECT_LT(c.r - c.g, 0.25f);
    EXPECT_GT(c.g, 0.1f);
}

TEST_F(TintTest, OnlyTheThreeNamedParametersWithFiniteValuesAreTaken)
{
    struct Case {
        const char* name;
        const char* hair;
        // Counts accepted records, including those whose value was brought into range.
        int taken;
        // A parameter no record sets is expected at its neutral value: angle 0, saturation 1,
        // brightness 0.
        double angle, saturation, brightness;
    };
    // Out-of-range values are handled per parameter: the angle wraps by the remainder of 360,
    // saturation is held to 0..10, and brightness -1e300 becomes -1. An angle of -4.5 keeps its
    // sign.
    const Case cases[] = {
        {"barrack record", R"([{"prm1":"hue","prm2":"angle","val":-4.5},{"prm1":"saturate","prm2":"intensity","val":1.7}])",
         2, -4.5, 1.7, 0},
        {"brightness node", R"([{"prm1":"brightness","prm2":"intensity","val":0.3}])", 1, 0, 1, 0.3},
        {"unknown node and parameter", R"([{"prm1":"blur","prm2":"radius","val":9},{"prm1":"hue","prm2":"intensity","val":5}])",
         0, 0, 1, 0},
        {"platform short names are not hair parameters", R"([{"prm1":"saturation","prm2":"","val":3},{"prm1":"hue.angle","prm2":"","val":3}])",
         0, 0, 1, 0},
        {"values that are no numbers", R"([{"prm1":"hue","prm2":"angle","val":"90"},{"prm1":"hue","prm2":"angle","val":null},{"prm1":"hue","prm2":"angle","val":true}])",
         0, 0, 1, 0},
        {"entries that are no records", R"([7, "hue", [1,2], null])", 0, 0, 1, 0},
        {"not a list", R"({"prm1":"hue","prm2":"angle","val":30})", 0, 0, 1, 0},
        {"huge values are brought into range", R"([{"prm1":"hue","prm2":"angle","val":1e300},{"prm1":"saturate","prm2":"intensity","val":1e300},{"prm1":"brightness","prm2":"intensity","val":-1e300}])",
         3, std::fmod(1e300, 360.0), 10, -1},
        {"negative saturation", R"([{"prm1":"saturate","prm2":"intensity","val":-2}])", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's effect so that its values cannot pass for this case's
        // defaults.
        hair->clearEffect();
        EXPECT_EQ(applyHairTint(effects, *hair, json::parse(c.hair)), c.taken);
        // The tint is set even when no record was taken, which is what lets p() read the defaults
        // below.
        EXPECT_EQ(hair->effect().kind, EffectKind::Tint);
        EXPECT_DOUBLE_EQ(p("hue.angle"), c.angle);
        EXPECT_DOUBLE_EQ(p("saturate.intensity"), c.saturation);
        EXPECT_DOUBLE_EQ(p("brightness.intensity"), c.brightness);
        Color out = hair->effect().apply({0.5f, 0.4f, 0.3f, 1});
        EXPECT_TRUE(std::isfinite(out.r) && std::isfinite(out.g) && std::isfinite(out.b));
    }
}

TEST_F(TintTest, UnregisteredEffectIsNotApplied)
{
    // A separate registry that SetUp never filled, so the tint's name is unknown to it.
    FillEffects none;
    json h = json::parse(R"([{"prm1":"hue","prm2":"angle","val":10}])");
    EXPECT_EQ(applyHairTint(none, *hair, h), 0);
    EXPECT_EQ(hair->effect().kind, EffectKind::None);
    // This registry does hold the hair tint, so the refusal here is due to the name alone.
    EXPECT_FALSE(effects.setFillEffect(*hair, "filter.custom.other"));
}
