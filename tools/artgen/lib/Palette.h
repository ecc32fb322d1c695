/*
 * Defines single colours for outlines and lettering, and ramps of five to seven colours that run
 * from darkest to lightest. A ramp is handed to `paint` in Shape.cpp, which turns the light at a
 * pixel into an index: 0 picks the darkest entry and the last index the lightest. The order inside
 * a ramp is therefore part of its meaning, while its length only sets how fine the shading is. The
 * constants are `inline`, so the sources that include them share one object each.
 */
#pragma once
// The game's art palette. Every family draws from these ramps so that frames, icons and scenes
// share one look: dark stone and iron, warm gold, and hue-shifted ramps (cool shadows, warm
// highlights).
#include "Color.h"

namespace kv::artgen::pal {

inline const Rgba kInk = hex(0x0d0b10);      // outlines
inline const Rgba kInkSoft = hex(0x1c1720);  // inner outlines on dark parts
inline const Rgba kWhite = hex(0xfffbea);
inline const Rgba kTitleGold = hex(0xfeed93);

// Light 0.5 on this seven-step ramp gives 0.5 * 6 = 3, the entry 0x3e3944. On a five-step ramp
// such as kSlate it gives index 2. Adding or removing a step moves the shades of whatever is
// painted with the ramp.
inline const Ramp kStone{hex(0x17151b), hex(0x221f27), hex(0x2f2b35), hex(0x3e3944), hex(0x514a56), hex(0x675e69), hex(0x837884)};
inline const Ramp kSlate{hex(0x111318), hex(0x181b22), hex(0x20242c), hex(0x2a2f38), hex(0x363c47)};
inline const Ramp kIron{hex(0x1a1d24), hex(0x2a2f3a), hex(0x3d4452), hex(0x56606f), hex(0x77828f), hex(0x9ea8b2), hex(0xcfd6da)};
inline const Ramp kSteel{hex(0x28303e), hex(0x46526a), hex(0x6a7a90), hex(0x95a6b6), hex(0xc6d2da), hex(0xf2f6f2)};
inline const Ramp kGold{hex(0x3a1e0c), hex(0x6b3a12), hex(0xa2621c), hex(0xd39a2e), hex(0xf2c94c), hex(0xfff09a)};
inline const Ramp kBronze{hex(0x2e150d), hex(0x5a2c17), hex(0x8a4a25), hex(0xb7713a), hex(0xdc9d5c), hex(0xf3c995)};
inline const Ramp kSilver{hex(0x2c2f3c), hex(0x525868), hex(0x7f8797), hex(0xaeb6c2), hex(0xd9dee4), hex(0xffffff)};
inline const Ramp kCopper{hex(0x2e1410), hex(0x5c2616), hex(0x96421f), hex(0xc8672e), hex(0xe89358), hex(0xfbc79a)};
inline const Ramp kWood{hex(0x24130d), hex(0x3e2216), hex(0x5e3520), hex(0x83502d), hex(0xa8703e), hex(0xcb9a5f)};
inline const Ramp kLeather{hex(0x22110e), hex(0x3f2018), hex(0x643424), hex(0x8a4d33), hex(0xb06e4a)};
inline const Ramp kCloth{hex(0x3a3036), hex(0x6a5c5c), hex(0x9c8c82), hex(0xc9b9a6), hex(0xeee2c8)};
inline const Ramp kParchment{hex(0x4a3422), hex(0x7d5e3c), hex(0xb4905e), hex(0xdcc08a), hex(0xf4e4b4)};
// An example of the hue shift: the darkest red has more blue than green (0x10 against 0x0a) and
// leans to purple, the lightest has more green than blue (0xa0 against 0x70) and leans to orange.
inline const Ramp kRed{hex(0x2a0a10), hex(0x55121a), hex(0x8a1e22), hex(0xbf3228), hex(0xe85c3a), hex(0xffa070)};
inline const Ramp kBlood{hex(0x22050c), hex(0x470a14), hex(0x75121c), hex(0xa81e26), hex(0xd63c3c)};
inline const Ramp kGreen{hex(0x0c1f14), hex(0x163a1c), hex(0x245e25), hex(0x3a8a2e), hex(0x62b83e), hex(0xa8e070)};
inline const Ramp kPoison{hex(0x10240c), hex(0x20461a), hex(0x3a7424), hex(0x62a82c), hex(0x9cd83a), hex(0xd8f88a)};
inline const Ramp kBlue{hex(0x0c1230), hex(0x16245c), hex(0x203c8c), hex(0x2f62be), hex(0x4f92e2), hex(0x92ccf8)};
inline const Ramp kIce{hex(0x1a2c4c), hex(0x2c5078), hex(0x4c80a8), hex(0x7cb4d2), hex(0xb6e2f0), hex(0xf0fcff)};
inline const Ramp kViolet{hex(0x1a0c2c), hex(0x321456), hex(0x502282), hex(0x7438b0), hex(0xa062d8), hex(0xd4a4f4)};
inline const Ramp kPink{hex(0x2c0c20), hex(0x561640), hex(0x8a2466), hex(0xbc3c8c), hex(0xe46cb4), hex(0xfcb0dc)};
inline const Ramp kTeal{hex(0x08201e), hex(0x0e3c3a), hex(0x166260), hex(0x228c84), hex(0x40b8a8), hex(0x8ce4d0)};
inline const Ramp kYellow{hex(0x2e1c06), hex(0x5e3e0c), hex(0x9a6c12), hex(0xd0a01c), hex(0xf0d03a), hex(0xfff48c)};
inline const Ramp kFire{hex(0x3a0a08), hex(0x7a1a0c), hex(0xc0380e), hex(0xf06a14), hex(0xfca83a), hex(0xfff08a)};
inline const Ramp kSkin{hex(0x3a2018), hex(0x6e3e2a), hex(0xa46a48), hex(0xd29a6e), hex(0xf2c89a)};
inline const Ramp kBone{hex(0x2e2a26), hex(0x5a544a), hex(0x8e8674), hex(0xc2b8a0), hex(0xece4cc), hex(0xfffcf0)};
inline const Ramp kEarth{hex(0x1e140e), hex(0x3a281a), hex(0x5c4028), hex(0x7e5c3a), hex(0xa07c52)};
inline const Ramp kGrass{hex(0x0e1a12), hex(0x1a3020), hex(0x2a4a2a), hex(0x406a34), hex(0x5e8c40)};
// Even the lightest step stays dark, with no channel above 0x5a, so a fully lit shape in this ramp
// still reads as night.
inline const Ramp kNight{hex(0x07080f), hex(0x0c0f1c), hex(0x12172a), hex(0x1a2138), hex(0x252e48), hex(0x333e5a)};

}  // namespace kv::artgen::pal
