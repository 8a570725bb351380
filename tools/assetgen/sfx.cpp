// The 21 sound effects, synthesised. Each is a one-shot that starts and ends at silence and
// stays within the length the audio service lets it play (an explosion is cut at 380 ms, a
// whoosh at 200 ms, anything at 2.5 s).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/audio.hpp"
#include "tools/assetgen/jobs.hpp"

namespace zorps::assetgen {

namespace {

// Calls f once per sample in rising time order, so generators captured by reference can carry
// phase, filter memory and random state from one sample to the next. Time comes from w.rate while
// the effects step their oscillators by RATE; the two must agree or pitch and timing drift apart.
// A fractional last sample is dropped.
template <typename F>
Wave render(double seconds, F&& f) {
    Wave w;
    const auto n = static_cast<std::size_t>(seconds * w.rate);
    w.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) w.samples[i] = static_cast<float>(f(static_cast<double>(i) / w.rate));
    return w;
}

// The fades come after the level is set, so a loudest sample that falls within a fade ends up
// below peak. Very short effects pass a smaller fade_out than the default.
Wave finish(Wave w, double peak, double fade_out = 0.01) {
    normalise(w, peak);
    fade_ends(w, 0.002, fade_out);
    return w;
}

// A creature's yelp: a buzzy source through two vowel formants.
Wave creature_call(double seconds, std::function<double(double)> pitch, double f1, double f2, std::uint64_t seed) {
    // Sources and filters live outside the lambda because their state must last for the whole
    // call.
    Osc src;
    Svf a, b;
    Noise breath(seed);
    return render(seconds, [&](double t) {
        const double f0 = pitch(t);
        const double x = src.saw(f0, RATE) * 0.8 + breath.next() * 0.05;
        // Both filters hear the same source side by side. The pitch moves while f1 and f2 stay
        // fixed, which keeps the voice recognisable through the sweep.
        const double v = a.run(x, f1, 6.0, RATE).band + 0.7 * b.run(x, f2, 8.0, RATE).band;
        // The last factor closes the call over its final quarter: a 0.26 s yelp starts fading at
        // 0.195 s.
        return v * env_ad(t, 0.015, seconds * 0.35) * (1.0 - smoothstep(seconds * 0.75, seconds, t));
    });
}

// Three layers: a sine thump falling from 102 Hz towards 32 Hz, low-passed noise whose cutoff
// drops from 5460 Hz towards 260 Hz, and random crackle on top.
Wave make_explode() {
    Noise n(11);
    Osc thump;
    Svf lp;
    Rng crackle(12);
    double crack_level = 0.0;
    return finish(render(0.6, [&](double t) {
                      const double boom = thump.sine(32.0 + 70.0 * std::exp(-t / 0.07), RATE) * env_ad(t, 0.002, 0.16);
                      const double cutoff = 260.0 + 5200.0 * std::exp(-t / 0.06);
                      const double roar = lp.run(n.next(), cutoff, 0.9, RATE).low * env_ad(t, 0.002, 0.13);
                      // The chance per sample starts at 0.004 and thins out with time, to about
                      // 0.0015 at 0.2 s. Each hit resets the level, which then halves roughly
                      // every 46 samples.
                      if (crackle.uniform() < 0.004 * std::exp(-t / 0.2)) crack_level = crackle.range(0.3, 0.7);
                      crack_level *= 0.985;
                      // Draws from the same noise stream as the roar, so adding or removing a draw
                      // changes the rest of the effect.
                      const double crack = n.next() * crack_level * 0.35;
                      return 0.9 * boom + 1.3 * roar + crack;
                  }),
                  0.95, 0.05);
}

Wave make_shoot() {
    Noise n(21);
    Osc tone;
    Svf hp;
    return finish(render(0.2, [&](double t) {
                      // The pitch falls from 1080 Hz towards 180 Hz and is already near 511 Hz
                      // after 30 ms.
                      const double pew = tone.square(180.0 + 900.0 * std::exp(-t / 0.03), RATE) * env_ad(t, 0.001, 0.05);
                      const double puff = hp.run(n.next(), 2500.0, 0.7, RATE).band * env_ad(t, 0.001, 0.025);
                      return 0.4 * pew + 1.2 * puff;
                  }),
                  0.85);
}

Wave make_jump() {
    Osc a, b;
    return finish(render(0.17, [&](double t) {
                      // Exponential glide from 320 to 960 Hz, so equal times cover equal musical
                      // intervals; halfway it is at about 554 Hz.
                      const double f = 320.0 * std::pow(3.0, t / 0.17);
                      return (a.sine(f, RATE) + 0.25 * b.square(f, RATE)) * env_ad(t, 0.005, 0.07);
                  }),
                  0.7);
}

// The fade is 4 ms because the default 10 ms would take up more than a quarter of this 35 ms
// sound.
Wave make_ui_click() {
    Osc a;
    Noise n(31);
    return finish(render(0.035, [&](double t) {
                      return a.sine(2200.0, RATE) * env_ad(t, 0.0005, 0.004) + 0.3 * n.next() * env_ad(t, 0.0002, 0.0015);
                  }),
                  0.6, 0.004);
}

// Returns the raw wave; callers choose the level and fade through finish. A larger depth lowers
// the filter and droplet pitches: the wash starts at 1800 Hz for depth 1 and at 1125 Hz for 1.6.
Wave make_splash(double seconds, double depth, std::uint64_t seed) {
    Noise n(seed);
    Svf bp, low;
    Osc drop;
    Rng drops(seed + 1);
    // drop_t is the age of the sounding droplet in seconds, and a negative value means none. A new
    // one starts only when it is negative, so droplets never overlap.
    double drop_t = -1.0, drop_f = 0.0;
    return render(seconds, [&](double t) {
        const double body = env_ad(t, 0.01, seconds * 0.28);
        const double cutoff = (1800.0 - 1100.0 * t / seconds) / depth;
        const double wash = bp.run(n.next(), cutoff, 1.2, RATE).band * body;
        const double rumble = low.run(n.next(), 180.0 / depth, 0.7, RATE).low * env_ad(t, 0.005, 0.08);
        // Droplets: short rising blips scattered over the tail.
        if (t > 0.05 && drops.uniform() < 0.0009 && drop_t < 0.0) {
            drop_t = 0.0;
            drop_f = drops.range(900.0, 2400.0) / std::sqrt(depth);
        }
        double blip = 0.0;
        if (drop_t >= 0.0) {
            // The pitch climbs with age, reaching about 3.4 times drop_f when the droplet is
            // retired at 60 ms.
            blip = drop.sine(drop_f * (1.0 + drop_t * 40.0), RATE) * env_ad(drop_t, 0.001, 0.012) * 0.5;
            drop_t += 1.0 / RATE;
            if (drop_t > 0.06) drop_t = -1.0;
        }
        return 1.4 * wash + 1.5 * rumble + blip;
    });
}

Wave make_hurt() {
    Osc a;
    Noise n(41);
    Svf lp;
    return finish(render(0.3, [&](double t) {
                      // Falls from 540 Hz to about 214 Hz at the end, with a wobble of 18 Hz
                      // either way, 22 times a second.
                      const double f = 420.0 * std::exp(-t / 0.2) + 120.0 + 18.0 * std::sin(TAU * 22.0 * t);
                      const double tone = a.tri(f, RATE) * env_ad(t, 0.003, 0.1);
                      const double thud = lp.run(n.next(), 400.0, 0.8, RATE).low * env_ad(t, 0.001, 0.03);
                      return 0.8 * tone + 2.0 * thud;
                  }),
                  0.8);
}

// Two bell-like notes, the second about a fifth higher and 0.12 s later while the first still
// rings. Each partial has its own oscillator because each keeps its own phase.
Wave make_turn() {
    Osc a1, a2, b1, b2;
    return finish(render(0.5, [&](double t) {
                      const double n1 = (a1.sine(1318.5, RATE) + 0.3 * a2.sine(2637.0, RATE)) * env_ad(t, 0.002, 0.18);
                      const double tb = t - 0.12;
                      double n2 = 0.0;
                      // The second pair of oscillators does not advance before its note begins, so
                      // it starts from its initial phase.
                      if (tb >= 0.0) n2 = (b1.sine(1975.5, RATE) + 0.3 * b2.sine(3951.0, RATE)) * env_ad(tb, 0.002, 0.22);
                      return n1 + n2;
                  }),
                  0.6, 0.05);
}

// Notes enter 60 ms apart and overlap, hence one oscillator for each. The last starts at 0.18 s.
Wave make_crate() {
    Osc o[4];
    const double notes[] = {84, 88, 91, 96};  // a rising major arpeggio
    return finish(render(0.5, [&](double t) {
                      double v = 0.0;
                      for (int k = 0; k < 4; ++k) {
                          const double tk = t - k * 0.06;
                          if (tk >= 0.0) v += o[k].square(midi_hz(notes[k]), RATE, 0.3) * env_ad(tk, 0.002, 0.09);
                      }
                      return v;
                  }),
                  0.6, 0.05);
}

Wave make_charge_tick() {
    Osc a;
    return finish(render(0.05, [&](double t) { return a.square(1200.0, RATE, 0.25) * env_ad(t, 0.001, 0.012); }), 0.45,
                  0.006);
}

Wave make_fuse() {
    Noise n(51);
    Svf hp;
    Rng crackle(52);
    double pop = 0.0;
    return finish(render(0.8, [&](double t) {
                      // The product of the two sines stays within -1 and 1, so the hiss level
                      // moves between 0.4 and 1.0 without an obvious beat.
                      const double flutter = 0.7 + 0.3 * std::sin(TAU * 13.0 * t) * std::sin(TAU * 3.1 * t);
                      const double hiss = hp.run(n.next(), 5000.0, 0.6, RATE).high * flutter;
                      if (crackle.uniform() < 0.0012) pop = crackle.range(0.5, 1.0);
                      // Each pop halves in about 17 samples, which makes it a tick and not a
                      // burst.
                      pop *= 0.96;
                      return 0.5 * hiss + pop * n.next();
                  }),
                  0.55, 0.08);
}

Wave make_wind_howl() {
    Noise n(61);
    Svf bp1, bp2;
    const double len = 1.6;
    return finish(render(len, [&](double t) {
                      // The two slow sines keep the centre between 70 and 770 Hz, so it never
                      // reaches zero.
                      const double f = 420.0 + 260.0 * std::sin(TAU * 0.7 * t + 0.5) + 90.0 * std::sin(TAU * 1.9 * t);
                      const double x = n.next();
                      // Both filters share one noise sample and the second tracks 1.9 times the
                      // first, so they move as a single voice.
                      const double v = bp1.run(x, f, 9.0, RATE).band + 0.5 * bp2.run(x, f * 1.9, 7.0, RATE).band;
                      const double shape = smoothstep(0.0, 0.35, t) * (1.0 - smoothstep(len * 0.6, len, t));
                      return v * shape;
                  }),
                  0.6, 0.05);
}

Wave make_crate_land() {
    Osc a;
    Noise n(71);
    Svf knock;
    return finish(render(0.28, [&](double t) {
                      // The thud drops from 135 Hz towards 55 Hz, while the narrow noise band
                      // below adds the short wooden knock.
                      const double thud = a.sine(55.0 + 80.0 * std::exp(-t / 0.03), RATE) * env_ad(t, 0.001, 0.07);
                      const double wood = knock.run(n.next(), 850.0, 5.0, RATE).band * env_ad(t, 0.0005, 0.035);
                      return thud + 2.2 * wood;
                  }),
                  0.85);
}

// The siren holds 440 Hz for 0.3 s, then 330 Hz for 0.3 s, which makes three full cycles in 1.8 s.
// One oscillator plays both tones, so its phase carries across each switch.
Wave make_sudden_death() {
    Osc lead, drone, sub;
    Svf lp;
    const double len = 1.8;
    return finish(render(len, [&](double t) {
                      // A slow two-tone siren over a low drone.
                      const double hi = std::fmod(t, 0.6) < 0.3 ? 440.0 : 330.0;
                      const double wail = lp.run(lead.saw(hi, RATE), 1400.0, 0.8, RATE).low;
                      const double low = 0.6 * drone.saw(55.0, RATE) * 0.5 + 0.5 * sub.sine(55.0, RATE);
                      const double shape = smoothstep(0.0, 0.05, t) * (1.0 - smoothstep(len * 0.7, len, t));
                      return (0.8 * wail + 0.5 * low) * shape;
                  }),
                  0.8, 0.05);
}

Wave make_ui_whoosh() {
    Noise n(81);
    Svf bp;
    // Stays under the 200 ms at which a whoosh is cut.
    const double len = 0.19;
    return finish(render(len, [&](double t) {
                      const double u = t / len;
                      const double f = 500.0 * std::pow(6.0, u);
                      // The half sine is zero at both ends, so the sound swells and dies within
                      // its length while the band climbs from 500 to 3000 Hz.
                      return bp.run(n.next(), f, 1.6, RATE).band * std::sin(PI * u);
                  }),
                  0.55, 0.005);
}

Wave make_backflip() {
    Noise n(91);
    Svf bp;
    Osc whistle;
    const double len = 0.32;
    return finish(render(len, [&](double t) {
                      const double u = t / len;
                      const double air = bp.run(n.next(), 900.0 + 1800.0 * u, 1.4, RATE).band * std::sin(PI * u);
                      // Squaring u holds the whistle low at first and speeds it up later, from 400
                      // to 1300 Hz.
                      const double slide = whistle.sine(400.0 + 900.0 * u * u, RATE) * std::sin(PI * u) * 0.35;
                      return air + slide;
                  }),
                  0.65);
}

// A noise click and a plop falling from 1100 Hz come first; the squeak joins at 60 ms and slides
// down from 1200 Hz.
Wave make_death_pop() {
    Noise n(101);
    Osc a, b;
    Svf bp;
    return finish(render(0.45, [&](double t) {
                      const double pop = bp.run(n.next(), 1200.0, 1.5, RATE).band * env_ad(t, 0.0005, 0.012) * 3.0;
                      const double plop = a.sine(900.0 * std::exp(-t / 0.02) + 200.0, RATE) * env_ad(t, 0.001, 0.03);
                      const double tb = t - 0.06;
                      double squeak = 0.0;
                      if (tb > 0.0) squeak = b.tri(950.0 * std::exp(-tb / 0.25) + 250.0, RATE) * env_ad(tb, 0.01, 0.12) * 0.6;
                      return pop + plop + squeak;
                  }),
                  0.8, 0.04);
}

Wave make_victory_cheer() {
    Osc o[4], shimmer;
    Noise n(111);
    Svf crowd;
    const double notes[] = {72, 76, 79, 84};
    const double len = 1.6;
    return finish(render(len, [&](double t) {
                      double v = 0.0;
                      for (int k = 0; k < 4; ++k) {
                          const double tk = t - k * 0.09;
                          if (tk >= 0.0) v += o[k].square(midi_hz(notes[k]), RATE, 0.4) * env_ad(tk, 0.004, 0.5) * 0.35;
                      }
                      // A little crowd: band-limited noise with a fast flutter.
                      const double am = 0.6 + 0.4 * std::sin(TAU * 9.0 * t) * std::sin(TAU * 2.3 * t);
                      // Before 0.1 s env_ad receives a negative time here, unlike the notes above,
                      // which are guarded by tk. The shimmer does the same before 0.36 s, so both
                      // entries depend on how env_ad treats such times.
                      const double cheer = crowd.run(n.next(), 1300.0, 1.0, RATE).band * am * env_ad(t - 0.1, 0.2, 0.6);
                      v += 1.4 * cheer + 0.1 * shimmer.sine(midi_hz(96), RATE) * env_ad(t - 0.36, 0.01, 0.4);
                      return v * (1.0 - smoothstep(len * 0.7, len, t));
                  }),
                  0.75, 0.05);
}

// The pitch falls from 720 to 486 Hz over the yelp, with a 40 Hz wobble.
Wave make_bark_hurt() {
    return finish(creature_call(0.26, [](double t) { return 720.0 - 900.0 * t + 40.0 * std::sin(TAU * 30.0 * t); }, 950.0,
                                2600.0, 121),
                  0.8);
}

Wave make_bark_fire() {
    return finish(creature_call(0.2, [](double t) { return 430.0 + 1100.0 * t; }, 750.0, 1900.0, 131), 0.8);
}

Wave make_bark_victory() {
    return finish(creature_call(0.55,
                                [](double t) {
                                    // Twelve times a second the pitch steps up by 140 Hz for the
                                    // second half of the cycle.
                                    const double trill = std::fmod(t * 12.0, 1.0) < 0.5 ? 0.0 : 140.0;
                                    return 560.0 + 300.0 * t + trill;
                                },
                                850.0, 2300.0, 141),
                  0.8, 0.05);
}

// make is a plain function pointer, so a recipe with parameters needs a wrapper without any, such
// as make_splash_small.
struct Effect {
    const char* key;
    Wave (*make)();
};

Wave make_splash_small() { return finish(make_splash(0.55, 1.0, 151), 0.75, 0.05); }
Wave make_splash_big() { return finish(make_splash(0.95, 1.6, 161), 0.9, 0.08); }

// The key names both the job and the WAV file; changing one moves the output.
const Effect EFFECTS[] = {
    {"explode", make_explode},
    {"shoot", make_shoot},
    {"jump", make_jump},
    {"ui_click", make_ui_click},
    {"splash", make_splash_small},
    {"hurt", make_hurt},
    {"turn", make_turn},
    {"crate", make_crate},
    {"charge_tick", make_charge_tick},
    {"fuse", make_fuse},
    {"wind_howl", make_wind_howl},
    {"crate_land", make_crate_land},
    {"sudden_death", make_sudden_death},
    {"ui_whoosh", make_ui_whoosh},
    {"backflip", make_backflip},
    {"death_pop", make_death_pop},
    {"victory_cheer", make_victory_cheer},
    {"bark_hurt", make_bark_hurt},
    {"bark_fire", make_bark_fire},
    {"bark_victory", make_bark_victory},
    {"splash_big", make_splash_big},
};

}  // namespace

void add_sfx_jobs(std::vector<Job>& jobs) {
    for (const Effect& e : EFFECTS) {
        // e is captured by value and the sound is synthesised only when the job runs, not while
        // the list is built.
        jobs.push_back({std::string("effect ") + e.key, [e](const Context& ctx) {
                            return save_wav(ctx.path(std::string("assets/audio/sfx/") + e.key + ".wav"), e.make());
                        }});
    }
}

}  // namespace zorps::assetgen
