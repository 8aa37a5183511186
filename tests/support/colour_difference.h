/*
 * Converts each linear-light RGB colour with ToCieLab, then compares two results with De2000;
 * De2000 takes CieLab values, so conversion must come first. White (1, 1, 1) comes out near L 100,
 * a 0, b 0.
 */
#pragma once
// How far apart two colours look: CIEDE2000 between colours in linear light, by way of CIELAB
// (D65). For tests and benchmarks that judge a mapping as the eye would.
#include <cmath>

namespace pw::test {

struct CieLab {
    double L, a, b;
};

// lin points at three linear R, G, B values; X and Z are divided by the D65 white so that white
// gets f(X) = f(Y) = f(Z).
inline CieLab ToCieLab(const float* lin) {
    const double X = (0.4124564 * lin[0] + 0.3575761 * lin[1] + 0.1804375 * lin[2]) / 0.95047;
    const double Y = 0.2126729 * lin[0] + 0.7151522 * lin[1] + 0.0721750 * lin[2];
    const double Z = (0.0193339 * lin[0] + 0.1191920 * lin[1] + 0.9503041 * lin[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}

inline double De2000(const CieLab& x, const CieLab& y) {
    constexpr double kPi = 3.14159265358979323846;
    auto deg = [](double r) { return r * 180 / kPi; };
    auto rad = [](double d) { return d * kPi / 180; };
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b), cm = (c1 + c2) / 2;
    const double cm7 = std::pow(cm, 7);
    // 6103515625 is 25 to the seventh; g stretches a for low-chroma pairs, up to 1.5 times when
    // the mean chroma is 0.
    const double g = 0.5 * (1 - std::sqrt(cm7 / (cm7 + 6103515625.0)));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double C1 = std::hypot(a1, x.b), C2 = std::hypot(a2, y.b);
    auto hue = [&](double b, double a) {
        // A grey colour has no hue, so 0 is taken.
        if (a == 0 && b == 0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    const double dL = y.L - x.L, dC = C2 - C1;
    double dh = 0;
    // When either colour is grey, dh stays 0 and the mean hue below stays the plain sum of the two
    // hues.
    if (C1 * C2 != 0) {
        dh = h2 - h1;
        // Wraps the hue difference into -180..180: h1 350 and h2 10 give -340, then 20.
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(C1 * C2) * std::sin(rad(dh / 2));
    const double Lm = (x.L + y.L) / 2, Cm = (C1 + C2) / 2;
    double hm = h1 + h2;
    if (C1 * C2 != 0) {
        if (std::fabs(h1 - h2) <= 180) hm = (h1 + h2) / 2;
        else hm = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double T = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) + 0.32 * std::cos(rad(3 * hm + 6)) -
                     0.20 * std::cos(rad(4 * hm - 63));
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double Cm7 = std::pow(Cm, 7);
    const double Rc = 2 * std::sqrt(Cm7 / (Cm7 + 6103515625.0));
    const double Sl = 1 + 0.015 * (Lm - 50) * (Lm - 50) / std::sqrt(20 + (Lm - 50) * (Lm - 50));
    const double Sc = 1 + 0.045 * Cm, Sh = 1 + 0.015 * Cm * T;
    const double Rt = -std::sin(rad(2 * dTheta)) * Rc;
    return std::sqrt((dL / Sl) * (dL / Sl) + (dC / Sc) * (dC / Sc) + (dH / Sh) * (dH / Sh) + Rt * (dC / Sc) * (dH / Sh));
}


}  // namespace pw::test
