// Checks of the generated art: the pictures the game asks for exist, fit together as the game
// assembles them, and come out the same on every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "families/Families.h"
#include "lib/Reader.h"
#include "lib/Writer.h"

namespace kv::artgen {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run at the same time apart, and the name keeps the
// folders of one process apart. Whatever an earlier run left under the same name is removed first,
// so a test starts with an empty folder.
fs::path makeTempDir(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("artgen_test_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Runs every family into one root through a single Writer, so two families that make the same path
// fail here. The returned list is sorted.
std::vector<std::string> writeAll(const fs::path& root) {
  Writer w(root);
  for (const auto& f : kFamilies) f.make(w);
  return w.written();
}

// Makes the whole set of art once for the suite, since each test only needs to read it. The tests
// share the folder and the list and must leave both unchanged; a test that writes, such as the
// second run, uses a folder of its own.
class Generated : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(makeTempDir("all"));
    written_ = new std::vector<std::string>(writeAll(*root_));
  }
  static void TearDownTestSuite() {
    // The folder has to go before the path that names it is deleted.
    fs::remove_all(*root_);
    delete root_;
    delete written_;
  }
  // A missing or unreadable picture comes back as 0 x 0, which is why the tests check a size
  // before they look at pixels.
  static Canvas pic(const std::string& rel) { return readPicture((*root_ / rel).string()); }
  static fs::path* root_;
  static std::vector<std::string>* written_;
};
fs::path* Generated::root_ = nullptr;
std::vector<std::string>* Generated::written_ = nullptr;

TEST(Writer, RefusesPathsOutsideItsFolderAndSecondPictures) {
  fs::path root = makeTempDir("writer");
  // The writer's root is a subfolder of the temporary one, so "../out.png" would land at root /
  // "out.png", where the test can look for it and still clean up.
  Writer w(root / "res");
  Canvas c(2, 2, hex(0xff0000));
  for (const char* bad : {"", "/tmp/abs.png", "../out.png", "image/../../out.png", "image/./a.png"})
    EXPECT_THROW(w.png(bad, c), std::runtime_error) << bad;
  w.png("image/a.png", c);
  EXPECT_THROW(w.png("image/a.png", c), std::runtime_error);
  // An empty canvas is refused even under a path that has not been used yet.
  EXPECT_THROW(w.png("image/empty.png", Canvas()), std::runtime_error);
  EXPECT_FALSE(fs::exists(root / "out.png"));
  Canvas back = readPicture((root / "res/image/a.png").string());
  ASSERT_EQ(back.w(), 2);
  // PNG loses nothing, so the colour must come back exactly rather than nearly.
  EXPECT_EQ(back.get(1, 1), hex(0xff0000));
  // No half-written files are left beside the pictures.
  for (const auto& e : fs::recursive_directory_iterator(root)) EXPECT_NE(e.path().extension(), ".part");
  fs::remove_all(root);
}

TEST_F(Generated, SecondRunWritesTheSameBytes) {
  fs::path again = makeTempDir("again");
  auto second = writeAll(again);
  // The lists must match before files are compared, because the loop below looks up each path of
  // the second run in the first run's folder.
  ASSERT_EQ(second, *written_);
  auto bytes = [](const fs::path& p) {
    // Binary mode and a compare of raw bytes: two files with equal pixels but different encoding
    // would count as different.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const auto& rel : second) EXPECT_EQ(bytes(*root_ / rel), bytes(again / rel)) << rel;
  fs::remove_all(again);
}

TEST_F(Generated, EveryPictureTheScreensNameExists) {
  std::vector<std::string> need;
  // Joins folder, name and extension, so "image/gui/", "auto" and ".png" give
  // "image/gui/auto.png". The folder must end in a slash.
  auto add = [&](const std::string& dir, std::initializer_list<const char*> names, const std::string& ext = ".png") {
    for (const char* n : names) need.push_back(dir + n + ext);
  };
  add("image/gui/", {"bar_title_l", "bar_title_m", "check_bot", "check_top", "arrow_down_2", "fullscreen", "fullscreen2",
                     "kv_2_f", "chain4", "kv_bar1_l", "kv_bar1_m", "kv_bar1_r", "kv_bar2_l", "kv_bar2_m", "kv_bar2_r",
                     "kv_btn_ico_close", "kv_btn_ico_minus", "kv_btn_ico_plus", "kv_btn_ico_ready", "kv_btn_ico_ff",
                     "kv_plus", "kv_minus", "kv_next", "auto", "ok", "restart"});
  // The same names are needed in both folders.
  for (const char* set : {"image/gui/", "image/gui/fat/"})
    add(set, {"kv_x", "kv_red_question", "kv_red_minus", "kv_red_plus", "kv_red_plus_", "kv_red_plus_yellow",
              "kv_red_relocate", "kv_red_relocate_", "kv_red_rename", "kv_red_up", "kv_red_down", "kv_red_time",
              "kv_red_lvl", "kv_red_class", "kv_red_abc"});
  add("image/masks/", {"rect100", "rev100"});
  add("image/", {"glow_3", "altar0", "rate_star", "rate_star_"});
  add("image/", {"back1"}, ".jpg");
  add("image/castles/", {"castle1", "holy", "elf", "dwarf", "dark"});
  add("image/materials/", {"money", "diamonds", "honor", "morale", "potion", "pine", "teak", "hickory", "oak", "redwood",
                           "copper", "iron", "steel", "adamantin", "mithril", "cotton", "rope", "linen", "flax", "silk",
                           "fire", "water", "earth", "air", "energy", "lotus", "austras", "barnacle", "raskovnik",
                           "yggdrasil", "tickets_arena", "tickets_halloween", "tickets_northpole", "consumed"});
  // Each tag needs two pictures, one plain and one with a trailing underscore: 16 tags make 32
  // files.
  for (const char* tag : {"barrack", "tavern", "castle", "quests", "outland", "arena", "slaves", "crafters", "workshop",
                          "goals", "inventory", "prestige", "altar", "guild", "shortcuts", "options"}) {
    need.push_back(std::string("image/buildingsIco/") + tag + ".png");
    need.push_back(std::string("image/buildingsIco/") + tag + "_.png");
  }
  add("image/buildingsIco/", {"lock", "lock2", "item_410", "explore", "gift", "mine", "elf_dead", "halloween", "northpole"});
  add("image/stations_icos/", {"druid", "weaponsmith", "blacksmith", "carpenter", "tailor", "jewelry", "tinkerer",
                               "enchanter", "manager"});
  add("image/spells/", {"heal", "sheal", "burn", "meteor", "protect", "_noico"});
  // The numbers carry no leading zeros: "1.png" up to "36.png".
  for (int n = 1; n <= 36; ++n) need.push_back("image/achs/" + std::to_string(n) + ".png");
  add("image/achs/", {"_noico"});
  add("moreZerizuDoriv/image/", {"icoLoading", "bgBorderUp", "bgBorder", "bgSelectGames", "logoZerizudoriv", "new",
                                 "ostrel_100x100", "btnBack", "btnGetIt"});
  // The stat grid's keys, the hero sheet's, the quest result's and the guild card's.
  add("image/mini2/", {"__noico", "dmg", "dmg_crit_c", "dmg_crit_v", "vamp", "stun_c", "stun_v", "armor", "resist",
                       "dodge", "block", "range", "exp", "s", "poison_power", "healing", "finisher", "dmg_party", "lvl",
                       "sparring", "shooting", "casting", "mining", "kills", "time", "hp", "shield", "rank", "castle_lvl",
                       "earnings", "heroes", "power", "mentor", "crafted", "looted", "achievements", "scores", "reload",
                       "magic_dmg", "regen", "longreach", "holy", "hp_party", "armor_party", "resist_party",
                       "value_crafters", "speed_crafters", "speed_weaponsmith", "value_manager"});
  add("image/unitsFaces/", {"_bg", "_bg2", "_empty"});
  add("image/unitsFaces/", {"skelet_spider", "reindeer", "seal", "snowman", "gull", "rabbitsanta", "penguin"});
  add("gfx/langs/", {"lang_en", "lang_fr", "lang_de", "lang_es", "lang_pt", "lang_it", "lang_tr", "lang_jp", "lang_ko",
                     "lang_ru", "lang_zh_cn", "lang_zh_tw"});
  // EXPECT rather than ASSERT, so one run lists all the missing pictures.
  for (const auto& rel : need) EXPECT_TRUE(fs::exists(*root_ / rel)) << rel;
}

TEST_F(Generated, EveryItemOfTheCatalogueHasItsPicture) {
  std::ifstream in(KV_ITEMS_CATALOGUE);
  // With exceptions turned off, a missing or broken catalogue gives a discarded value instead of a
  // throw, and the check for an object below stops the test.
  const auto items = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(items.is_object());
  // A catalogue that is nearly empty would let the loop pass without proving much.
  ASSERT_GT(items.size(), 100u);
  for (auto it = items.begin(); it != items.end(); ++it) {
    SCOPED_TRACE(it.key());
    Canvas c = pic("image/arts/item_" + it.key() + ".png");
    ASSERT_EQ(c.w(), 32);
    ASSERT_EQ(c.h(), 32);
    // The icon's black tile is gone, so the quality backing shows round the item: a tile left
    // would cover the whole edge of the picture; large items touch only parts of it.
    int edge = 0;
    // Walks the four sides, 4 * 32 = 128 looks with the corners counted twice. A full tile would
    // score 128; the limit of 96 is three quarters of that.
    for (int i = 0; i < 32; ++i)
      for (auto [x, y] : {std::pair{i, 0}, {i, 31}, {0, i}, {31, i}}) edge += c.get(x, y).a > 0;
    EXPECT_LT(edge, 96);
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) opaque += c.get(x, y).a > 128;
    // More than 60 of the 1024 pixels must be mostly opaque, which rules out a blank or nearly
    // blank icon.
    EXPECT_GT(opaque, 60);
  }
  // Tiers of one type are told apart.
  EXPECT_NE(pic("image/arts/item_31.png").pixels(), pic("image/arts/item_36.png").pixels());
  EXPECT_NE(pic("image/arts/item_150.png").pixels(), pic("image/arts/item_155.png").pixels());
}

TEST_F(Generated, FramePiecesJoinSeamlessly) {
  for (const char* kind : {"kv_1", "kv_2", "kv_3", "kv_4", "kv_5", "bg_3", "kv_brd1", "kv_brd2", "kv_btn1_green",
                           "kv_btn1_blue", "kv_btn1_red", "kv_btn1_violet", "kv_btn1_pink", "kv_btn1_teal",
                           "kv_btn1_yellow"}) {
    SCOPED_TRACE(kind);
    // `_m` is the stretched edge and `_c` the corner. The edge's height is the thickness of the
    // frame, so its rows read from top to bottom are the profile that the corner has to continue.
    Canvas edge = pic(std::string("image/gui/") + kind + "_m.png");
    Canvas corner = pic(std::string("image/gui/") + kind + "_c.png");
    ASSERT_GT(edge.h(), 0);
    // The edge is stretched along the side: every row one colour.
    for (int y = 0; y < edge.h(); ++y)
      for (int x = 1; x < edge.w(); ++x) EXPECT_EQ(edge.get(x, y), edge.get(0, y));
    // The corner fills the square where two edges meet and continues both of them.
    ASSERT_EQ(corner.w(), edge.h());
    ASSERT_EQ(corner.h(), edge.h());
    int e = edge.h();
    // The corner's last column must repeat the edge's profile, and its last row must repeat the
    // same profile turned on its side. Only the second half is compared: with e = 12, rows and
    // columns 6 to 11. The first half may differ, which leaves room for a shaped outer corner.
    for (int y = e / 2; y < e; ++y) EXPECT_EQ(corner.get(e - 1, y), edge.get(0, y)) << "row " << y;
    for (int x = e / 2; x < e; ++x) EXPECT_EQ(corner.get(x, e - 1), edge.get(0, x)) << "column " << x;
  }
  // Kinds that screens draw without saying whether to fill need an inside picture.
  for (const char* kind : {"kv_1", "kv_2", "kv_3", "bg_3", "kv_brd1", "kv_brd2", "kv_btn1_green"})
    EXPECT_TRUE(fs::exists(*root_ / (std::string("image/gui/") + kind + "_f.png"))) << kind;
  // Small squares are drawn unfilled over icons: an inside picture would hide the icon.
  EXPECT_FALSE(fs::exists(*root_ / "image/gui/kv_5_f.png"));
}

TEST_F(Generated, TitleBannerEndsLineUpWithTheMiddle) {
  Canvas m = pic("image/gui/bar_title_m.png"), l = pic("image/gui/bar_title_l.png");
  ASSERT_GT(m.h(), 0);
  // The end piece may be taller than the middle, but not lower.
  ASSERT_GE(l.h(), m.h());
  // The ends are centred on the stretched middle, so their band must sit centred too.
  ASSERT_EQ((l.h() - m.h()) % 2, 0);
  // Rows the end piece extends above the middle. With heights 30 and 20 it is 5, so row 0 of the
  // middle meets row 5 of the end. An odd difference would put the centre on half a pixel.
  int d = (l.h() - m.h()) / 2;
  for (int y = 0; y < m.h(); ++y) EXPECT_EQ(l.get(l.w() - 1, y + d), m.get(0, y)) << "row " << y;
}

TEST_F(Generated, BarsShowTheFillThroughTheirMiddle) {
  for (const char* stem : {"image/gui/kv_bar1", "image/gui/kv_bar2"}) {
    SCOPED_TRACE(stem);
    Canvas l = pic(std::string(stem) + "_l.png"), m = pic(std::string(stem) + "_m.png"), r = pic(std::string(stem) + "_r.png");
    ASSERT_GT(l.h(), 0);
    // The three pieces stand side by side and need one height.
    EXPECT_EQ(l.h(), m.h());
    EXPECT_EQ(l.h(), r.h());
    EXPECT_EQ(l.h() % 2, 0) << "bars are shown at half height, so rows come in pairs";
    // Compares each even row with the one below it, so halving the height drops only duplicates.
    // The even height checked above keeps y + 1 inside the picture.
    for (int y = 0; y < l.h(); y += 2)
      for (int x = 0; x < l.w(); ++x) EXPECT_EQ(l.get(x, y), l.get(x, y + 1));
    EXPECT_EQ(m.get(0, m.h() / 2).a, 0) << "the middle must let the fill show";
    // The top row must be visible, or a fully clear picture would pass the check of the middle.
    EXPECT_GT(m.get(0, 0).a, 0);
    EXPECT_GE(l.w(), 4);
  }
}

TEST_F(Generated, MasksHaveTheShapesTheScreensScaleThemBy) {
  // In both masks the red channel stands for brightness: 0 is dark and 255 is bright.
  Canvas rect = pic("image/masks/rect100.png");
  ASSERT_EQ(rect.w(), 100);
  ASSERT_EQ(rect.h(), 123);
  EXPECT_EQ(rect.get(50, 1).r, 0) << "the title row is hidden";
  EXPECT_EQ(rect.get(50, 60).r, 255);
  EXPECT_EQ(rect.get(0, 60).r, 0) << "the edge is dark, so nothing shows beyond the mask";
  Canvas rev = pic("image/masks/rev100.png");
  ASSERT_EQ(rev.w(), rev.h());
  // Half of the 110 pixels that the scale is based on. A control 220 wide scales the mask by 2,
  // and the middle 110 pixels then cover it exactly. The probes at c - 55 and c + 54 are the first
  // and last of those pixels, across and down.
  int c = rev.w() / 2, half = 55;
  // Scaled by w / 110, the clear middle must cover the whole control.
  EXPECT_EQ(rev.get(c - half, c).r, 0);
  EXPECT_EQ(rev.get(c + half - 1, c).r, 0);
  EXPECT_EQ(rev.get(c, c - half).r, 0);
  EXPECT_EQ(rev.get(c, c + half - 1).r, 0);
  EXPECT_EQ(rev.get(0, 0).r, 255) << "the rest of the screen is dimmed";
}

// Pictures that the game tints with a quality colour must be light and grey, or the tint is lost.
TEST_F(Generated, TintedPicturesAreLightAndNeutral) {
  for (const char* rel : {"image/unitsFaces/_bg2.png", "image/gui/kv_5_m.png"}) {
    SCOPED_TRACE(rel);
    Canvas p = pic(rel);
    double lum = 0;
    int n = 0, maxChroma = 0;
    for (int y = 0; y < p.h(); ++y)
      for (int x = 0; x < p.w(); ++x) {
        Rgba q = p.get(x, y);
        // Clear pixels are left out, since their colour is not seen and would pull the average
        // down.
        if (q.a == 0) continue;
        int hi = std::max({q.r, q.g, q.b}), lo = std::min({q.r, q.g, q.b});
        // The spread between the strongest and weakest channel measures how far a pixel is from
        // grey: (120, 110, 100) gives 20, within the limit of 24. One stronger pixel is enough to
        // fail, while brightness is judged by the average.
        maxChroma = std::max(maxChroma, hi - lo);
        lum += hi;
        ++n;
      }
    ASSERT_GT(n, 0);
    EXPECT_LE(maxChroma, 24);
    EXPECT_GT(lum / n, 110);
  }
}

// Icons shown at a fraction of their size are made of whole blocks so that they stay crisp.
TEST_F(Generated, EnlargedIconsAreMadeOfWholeBlocks) {
  struct Case {
    const char* dir;
    int size, block;
  };
  // Each size is a multiple of its block, 64 / 2 = 32 and 66 / 3 = 22, so no block is cut off at
  // the edge.
  for (const Case& k : {Case{"image/materials/", 64, 2}, Case{"image/spells/", 66, 3}, Case{"image/achs/", 64, 2}}) {
    for (const auto& rel : *written_) {
      // rfind with position 0 matches only at the start, so this is a test for the folder prefix.
      if (rel.rfind(k.dir, 0) != 0) continue;
      SCOPED_TRACE(rel);
      Canvas p = pic(rel);
      ASSERT_EQ(p.w(), k.size);
      ASSERT_EQ(p.h(), k.size);
      // Compares each pixel with the top left one of its block: with blocks of 3, pixel (5, 7) is
      // checked against (3, 6). ASSERT stops at the first difference instead of reporting
      // thousands.
      for (int y = 0; y < p.h(); ++y)
        for (int x = 0; x < p.w(); ++x) ASSERT_EQ(p.get(x, y), p.get(x - x % k.block, y - y % k.block));
    }
  }
}

// The language list shows the flags side by side at half size: one size, whole blocks, a frame
// with cut corners, and each flag its own.
TEST_F(Generated, LanguageFlagsShareOneFramedSize) {
  const char* ids[] = {"en", "fr", "de", "es", "pt", "it", "tr", "jp", "ko", "ru", "zh_cn", "zh_tw"};
  std::vector<Canvas> seen;
  for (const char* id : ids) {
    std::string rel = std::string("gfx/langs/lang_") + id + ".png";
    SCOPED_TRACE(rel);
    Canvas p = pic(rel);
    ASSERT_EQ(p.w(), 64);
    ASSERT_EQ(p.h(), 44);
    for (int y = 0; y < p.h(); ++y)
      for (int x = 0; x < p.w(); ++x) ASSERT_EQ(p.get(x, y), p.get(x - x % 2, y - y % 2));
    // The four corner pixels must be clear; the next loop probes a point on each side, where the
    // frame must be opaque and dark.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 43}, {63, 43}}) EXPECT_EQ(p.get(x, y).a, 0) << "corner " << x << "," << y;
    for (auto [x, y] : {std::pair{32, 0}, {0, 22}, {63, 22}, {32, 43}}) {
      Rgba f = p.get(x, y);
      EXPECT_EQ(f.a, 255);
      EXPECT_LT(std::max({f.r, f.g, f.b}), 40) << "the frame is dark at " << x << "," << y;
    }
    // Inside a frame 2 pixels thick lies an area of 60 x 40, which is 30 x 20 cloth pixels at two
    // picture pixels each.
    for (int y = 2; y < 42; ++y)
      for (int x = 2; x < 62; ++x) ASSERT_EQ(p.get(x, y).a, 255) << "the cloth has no holes";
    // Each flag is compared with all those before it, so every pair is covered once.
    for (const auto& other : seen) EXPECT_NE(other.pixels(), p.pixels());
    seen.push_back(p);
  }
  // A few places where a flag is plainly one colour (cloth pixel (x, y) is picture (2x + 2, 2y + 2)).
  struct Probe {
    const char* id;
    int x, y;
    int r, g, b;  // +1: this channel high, -1: low, 0: either
  };
  // The first entry reads cloth pixel (3, 10), which is picture pixel (8, 22), and wants blue high
  // with red and green low. The probes ask for rough colours only, so shading may change without
  // breaking them.
  const Probe probes[] = {
      {"fr", 3, 10, -1, -1, 1},  {"fr", 26, 10, 1, -1, -1}, {"de", 15, 2, -1, -1, -1}, {"de", 15, 17, 1, 1, -1},
      {"jp", 15, 10, 1, -1, -1}, {"jp", 2, 2, 1, 1, 1},    {"it", 3, 10, -1, 1, -1},  {"ru", 15, 2, 1, 1, 1},
      {"ru", 15, 10, -1, -1, 1}, {"en", 15, 10, 1, -1, -1}, {"en", 1, 15, -1, -1, 1}, {"zh_cn", 25, 15, 1, -1, -1},
      {"zh_tw", 2, 8, -1, -1, 1}, {"zh_tw", 25, 15, 1, -1, -1}, {"tr", 25, 3, 1, -1, -1}, {"es", 25, 10, 1, 1, -1},
  };
  for (const auto& q : probes) {
    Rgba c = pic(std::string("gfx/langs/lang_") + q.id + ".png").get(2 * q.x + 2, 2 * q.y + 2);
    auto check = [&](int want, int v, const char* ch) {
      // High starts at 120 and low ends below 100. A value from 100 to 119 satisfies neither,
      // which keeps a muddy colour from passing as one or the other. A 0 skips the channel.
      if (want > 0) {
        EXPECT_GE(v, 120) << q.id << " " << ch << " at " << q.x << "," << q.y;
      } else if (want < 0) {
        EXPECT_LT(v, 100) << q.id << " " << ch << " at " << q.x << "," << q.y;
      }
    };
    check(q.r, c.r, "red");
    check(q.g, c.g, "green");
    check(q.b, c.b, "blue");
  }
}

TEST_F(Generated, ParameterIconsFitInsideTheirSmallSquare) {
  int icons = 0;
  for (const auto& rel : *written_) {
    if (rel.rfind("image/mini2/", 0) != 0) continue;
    SCOPED_TRACE(rel);
    Canvas p = pic(rel);
    ASSERT_EQ(p.w(), 32);
    ASSERT_EQ(p.h(), 32);
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Any pixel that is not fully clear counts, so a faint outline or glow must keep off the
        // edge too.
        if (p.get(x, y).a == 0) continue;
        ++opaque;
        // The frame drawn over the icon is 34 wide round its centre; keep a pixel clear of its edge.
        EXPECT_TRUE(x >= 1 && y >= 1 && x <= 30 && y <= 30) << x << "," << y;
      }
    EXPECT_GT(opaque, 80) << "an icon, not a speck";
    ++icons;
  }
  // The loop passes when it finds no pictures in the folder, so the number of icons is checked as
  // well.
  EXPECT_GT(icons, 60);
}

}  // namespace
}  // namespace kv::artgen
