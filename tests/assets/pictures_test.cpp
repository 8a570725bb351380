// Every picture the game loads is in the built resources with the size and content it expects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/assets/asset_files.hpp"

namespace zorps::test {
namespace {

const char* const BASE_ANIMS[] = {"idle", "walk", "jump", "hurt", "death"};
const char* const ACTIONS[] = {"aim", "charge", "fire", "throw", "punch", "dig", "rope", "bat", "victory", "drown", "frozen"};

std::filesystem::path res(const std::string& rel) { return built_assets() / rel; }

// Share of pixels in a rectangle that are not fully transparent.
double opaque_share(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++total;
            if (p.at(x, y)[3] > 0) ++n;
        }
    return total == 0 ? 0.0 : static_cast<double>(n) / total;
}

TEST(CreatureStrips, EveryBodyHasTheBaseStripsInWholeFrames) {
    for (int body = 1; body <= 3; ++body) {
        for (const char* anim : BASE_ANIMS) {
            const auto path = res("assets/generated/characters/hero" + std::to_string(body) + "/" + anim + ".png");
            SCOPED_TRACE(path.string());
            const auto pic = load_picture(path);
            ASSERT_TRUE(pic.has_value());
            EXPECT_EQ(pic->h, 42);
            ASSERT_GE(pic->w, 42 * 2);
            EXPECT_EQ(pic->w % 42, 0);
            // Each frame shows the creature (the last frames of "death" may show only what is left).
            for (int f = 0; f < pic->w / 42; ++f) {
                if (std::string(anim) != "death") {
                    EXPECT_GT(opaque_share(*pic, f * 42, 0, f * 42 + 42, 42), 0.2) << "frame " << f;
                }
            }
        }
    }
}

TEST(CreatureStrips, OwnActionStripsAreWholeFramesAndDigIsLeftToTheWalkCopy) {
    for (int body = 1; body <= 3; ++body) {
        for (const char* action : ACTIONS) {
            const auto path = res("assets/generated/characters/hero" + std::to_string(body) + "/" + action + ".png");
            SCOPED_TRACE(path.string());
            if (std::string(action) == "dig") {
                EXPECT_FALSE(std::filesystem::exists(path));
                continue;
            }
            const auto pic = load_picture(path);
            ASSERT_TRUE(pic.has_value());
            EXPECT_EQ(pic->h, 42);
            EXPECT_EQ(pic->w % 42, 0);
            EXPECT_GE(pic->w / 42, 4);
        }
    }
}

TEST(CreatureStrips, BodiesDifferInShape) {
    // The idle silhouettes of the three bodies must not be the same picture recoloured.
    std::vector<std::vector<bool>> masks;
    for (int body = 1; body <= 3; ++body) {
        const auto pic = load_picture(res("assets/generated/characters/hero" + std::to_string(body) + "/idle.png"));
        ASSERT_TRUE(pic.has_value());
        std::vector<bool> m;
        for (int y = 0; y < 42; ++y)
            for (int x = 0; x < 42; ++x) m.push_back(pic->at(x, y)[3] >= 128);
        masks.push_back(m);
    }
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            int differ = 0;
            for (std::size_t i = 0; i < masks[a].size(); ++i) differ += masks[a][i] != masks[b][i];
            EXPECT_GT(differ, 120) << "bodies " << a + 1 << " and " << b + 1;
        }
}

TEST(CreatureStrips, FallbackStillIsALargeOpaqueFigure) {
    const auto pic = load_picture(res("assets/generated/characters/zorp_hero_idle.png"));
    ASSERT_TRUE(pic.has_value());
    // Shown at a scale of 0.055, so it must be big to read as a creature.
    EXPECT_GE(pic->w, 256);
    EXPECT_EQ(pic->w, pic->h);
    EXPECT_GT(opaque_share(*pic, 0, 0, pic->w, pic->h), 0.25);
}

TEST(BrandLogo, WideWithClearCornersTheBlobLeftAndTheNameBeside) {
    const auto pic = load_picture(res("assets/generated/brand/zorps_logo.png"));
    ASSERT_TRUE(pic.has_value());
    // The spin scales it to 420 units and past, so it is drawn large; wide, so that it sits above
    // a menu's buttons.
    EXPECT_GE(pic->w, 840);
    EXPECT_GT(pic->w, 2 * pic->h);
    const int w = pic->w;
    const int h = pic->h;
    EXPECT_EQ(opaque_share(*pic, 0, 0, w / 64, h / 16), 0.0);
    EXPECT_EQ(opaque_share(*pic, w - w / 64, h - h / 16, w, h), 0.0);
    // The blob's body on the left.
    EXPECT_GT(opaque_share(*pic, w * 3 / 20, h * 2 / 5, w * 9 / 40, h * 3 / 5), 0.95);
    // The name: strokes cover part, not all, of the band right of the blob.
    const double name = opaque_share(*pic, w * 2 / 5, h * 3 / 8, w * 19 / 20, h * 5 / 8);
    EXPECT_GT(name, 0.2);
    EXPECT_LT(name, 0.9);
}

TEST(ExplosionFrames, TenFramesOfOneSizeThatGrowThenFade) {
    std::vector<double> drawn;
    int w = 0, h = 0;
    for (int i = 1; i <= 10; ++i) {
        const auto path = res("assets/artpack/fx/explosion/Explosion" + std::to_string(i) + ".png");
        SCOPED_TRACE(path.string());
        const auto pic = load_picture(path);
        ASSERT_TRUE(pic.has_value());
        if (i == 1) {
            w = pic->w;
            h = pic->h;
        }
        EXPECT_EQ(pic->w, w);
        EXPECT_EQ(pic->h, h);
        double alpha = 0.0;
        for (int y = 0; y < pic->h; ++y)
            for (int x = 0; x < pic->w; ++x) alpha += pic->at(x, y)[3] / 255.0;
        drawn.push_back(alpha);
    }
    // The burst swells over the first frames and has mostly gone by the last.
    EXPECT_GT(drawn[4], drawn[0] * 4.0);
    EXPECT_LT(drawn[9], drawn[4] * 0.5);
}

TEST(CratePictures, ThreeSmallOpaqueBoxes) {
    for (const char* kind : {"weapon", "health", "utility"}) {
        const auto pic = load_picture(res(std::string("assets/artpack/crates/crate_") + kind + ".png"));
        ASSERT_TRUE(pic.has_value()) << kind;
        // At the game's scale of 1.35 the picture covers about the crate's 24 x 20 body.
        EXPECT_NEAR(pic->w * 1.35, 24.0, 3.0) << kind;
        EXPECT_NEAR(pic->h * 1.35, 20.0, 3.0) << kind;
        EXPECT_GT(opaque_share(*pic, 0, 0, pic->w, pic->h), 0.85) << kind;
    }
}

struct ThemeFiles {
    const char* id;
    const char* map;
};
const ThemeFiles THEMES[] = {{"classic", "classic_islands.png"}, {"candy", "candy_lollipop.png"}, {"cake", "chocolate_cake.png"}};

bool keyed_out(const std::uint8_t* p) {
    const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
    if (p[3] / 255.0 < 0.02) return false;
    return (r >= 0.62 && b >= 0.58 && g <= 0.43) || (r >= 0.55 && b >= 0.66 && g <= 0.47 && r + b > 2.4 * g);
}

TEST(ThemePictures, HillsAndForegroundsStandOnMagentaAndOnlyTheBackgroundIsKeyed) {
    for (const ThemeFiles& t : THEMES) {
        const std::string id = t.id;
        for (const std::string& rel : {"assets/maps/parallax/hills_" + id + "_far.png", "assets/maps/parallax/hills_" + id + "_mid.png",
                                      "assets/maps/parallax/fg_" + id + ".png", "assets/maps/parallax/fg_" + id + "_b.png"}) {
            SCOPED_TRACE(rel);
            const auto pic = load_picture(res(rel));
            ASSERT_TRUE(pic.has_value());
            int keyed = 0, stray = 0;
            for (int y = 0; y < pic->h; ++y)
                for (int x = 0; x < pic->w; ++x) {
                    const std::uint8_t* p = pic->at(x, y);
                    if (!keyed_out(p)) continue;
                    ++keyed;
                    if (!(p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255)) ++stray;
                }
            const double share = static_cast<double>(keyed) / (pic->w * pic->h);
            EXPECT_EQ(stray, 0) << "picture colours the backdrop would key out";
            EXPECT_GT(share, 0.08);
            EXPECT_LT(share, 0.9);
            // The top row is sky (keyed), the bottom row is land (kept): the layer stands on its base.
            EXPECT_TRUE(keyed_out(pic->at(pic->w / 2, 0)));
            EXPECT_FALSE(keyed_out(pic->at(pic->w / 2, pic->h - 1)));
        }
    }
}

TEST(ThemePictures, SkiesAreOpaqueAndInTheThemeColours) {
    struct Expect {
        const char* id;
        double r, g, b;  // the theme's sky fill colour
    };
    const Expect skies[] = {{"classic", 0.42, 0.7, 0.94}, {"candy", 0.72, 0.55, 0.88}, {"cake", 0.55, 0.38, 0.28}};
    for (const Expect& e : skies) {
        for (const std::string& rel : {std::string("assets/generated/splash/ai_sky_") + e.id + ".png",
                                      std::string("assets/maps/backdrops/") + e.id + ".png"}) {
            SCOPED_TRACE(rel);
            const auto pic = load_picture(res(rel));
            ASSERT_TRUE(pic.has_value());
            double r = 0, g = 0, b = 0;
            for (int y = 0; y < pic->h; ++y)
                for (int x = 0; x < pic->w; ++x) {
                    const std::uint8_t* p = pic->at(x, y);
                    ASSERT_EQ(p[3], 255);
                    r += p[0];
                    g += p[1];
                    b += p[2];
                }
            const double n = 255.0 * pic->w * pic->h;
            // The channels rank as in the fill colour (blue sky, lilac candy, warm cake), and
            // the picture is not far from it.
            EXPECT_EQ(r > g, e.r > e.g);
            EXPECT_EQ(g > b, e.g > e.b);
            EXPECT_EQ(r > b, e.r > e.b);
            EXPECT_NEAR(r / n, e.r, 0.25);
            EXPECT_NEAR(g / n, e.g, 0.25);
            EXPECT_NEAR(b / n, e.b, 0.25);
        }
    }
}

TEST(ThemePictures, TerrainBitmapsAreHardEdgedWorldsWithLandOnBothSpawnSides) {
    for (const ThemeFiles& t : THEMES) {
        SCOPED_TRACE(t.map);
        const auto pic = load_picture(res(std::string("assets/maps/") + t.map));
        ASSERT_TRUE(pic.has_value());
        EXPECT_EQ(pic->w, 3600);
        EXPECT_EQ(pic->h, 900);
        long solid = 0;
        for (int y = 0; y < pic->h; ++y)
            for (int x = 0; x < pic->w; ++x) {
                const std::uint8_t a = pic->at(x, y)[3];
                ASSERT_TRUE(a == 0 || a == 255) << "soft edge at " << x << "," << y;
                solid += a == 255;
            }
        const double share = static_cast<double>(solid) / (3600.0 * 900.0);
        EXPECT_GT(share, 0.12);
        EXPECT_LT(share, 0.6);
        // Standing room on both sides: most sampled columns of each spawn side have a top
        // surface well above the water, so the game need not stamp land there.
        for (const auto& side : {std::pair{216, 1152}, std::pair{2448, 3384}}) {
            int samples = 0, good = 0;
            for (int x = side.first; x < side.second; x += 18) {
                ++samples;
                for (int y = 0; y < 700; ++y)
                    if (pic->at(x, y)[3] == 255) {
                        ++good;
                        break;
                    }
            }
            EXPECT_GE(good, samples * 0.6) << "side from " << side.first;
        }
        // Air above the land: the top rows are open sky.
        EXPECT_EQ(opaque_share(*pic, 0, 0, 3600, 60), 0.0);
    }
}

}  // namespace
}  // namespace zorps::test
