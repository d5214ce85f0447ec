/*
 * Computes the instants that lunar calendar conversion depends on. lunationJde adds periodic and
 * planetary corrections to a mean lunar phase; the UT variants move between dynamical and
 * universal time by ΔT, looked up from the year of the instant. sunLongitudeJde sums VSOP87 series
 * in Julian millennia. sunReachesUt inverts it by Newton steps whose slope comes from sunRate, and
 * sunGuessUt supplies a starting point. All functions are static and keep no state between calls.
 */
#include "LunarAstronomy.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Multiplies degrees to give radians; every angle argument in the moon and nutation formulas is in
// degrees.
constexpr double kRad = kPi / 180;

// One periodic term, contributing a·cos(b + c·τ) with τ in Julian millennia from J2000.0.
struct Term
{
    double a; // amplitude, 1e-8 radian (longitude) or 1e-8 AU (radius)
    double b; // phase, radians
    double c; // frequency, radians per Julian millennium
};

// Earth's heliocentric longitude, VSOP87 as truncated in Meeus' appendix III.
constexpr Term kL0[] = {
    {175347046, 0, 0},
    {3341656, 4.6692568, 6283.0758500},
    {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},
    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},
    {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},
    {1199, 1.1096, 1577.3435},
    {990, 5.233, 5884.927},
    {902, 2.045, 26.298},
    {857, 3.508, 398.149},
    {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},
    {492, 4.205, 775.523},
    {357, 2.920, 0.067},
    {317, 5.849, 11790.629},
    {284, 1.899, 796.298},
    {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},
    {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},
    {202, 2.458, 6069.777},
    {156, 0.833, 213.299},
    {132, 3.411, 2942.463},
    {126, 1.083, 20.775},
    {115, 0.645, 0.980},
    {103, 0.636, 4694.003},
    {102, 0.976, 15720.839},
    {102, 4.267, 7.114},
    {99, 6.21, 2146.17},
    {98, 0.68, 155.42},
    {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},
    {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},
    {74, 4.68, 801.82},
    {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},
    {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},
    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},
    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
// sunLongitudeJde multiplies the sum of series kLn by τ to the power n.
constexpr Term kL1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.075850},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0},      {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},   {16, 5.19, 26.30},
    {16, 3.68, 155.42}, {10, 0.76, 18849.23},      {9, 2.06, 77713.77},     {7, 0.83, 775.52},  {5, 4.66, 1577.34},
    {4, 1.03, 7.11},    {4, 3.44, 5573.14},        {3, 5.14, 796.30},       {3, 6.05, 5507.55}, {3, 1.19, 242.73},
    {3, 6.12, 529.69},  {3, 0.31, 398.15},         {3, 2.28, 553.57},       {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
// Weighted by τ⁴ and τ⁵, these terms matter only far from the year 2000.
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};

// The Earth-Sun distance only sets the aberration (20.5" / R), so a few terms do.
constexpr Term kR0[] = {{100013989, 0, 0}, {1670700, 3.0984635, 6283.0758500}, {13956, 3.05525, 12566.15170}};
constexpr Term kR1[] = {{103019, 1.107490, 6283.075850}, {1721, 1.0644, 12566.1517}};

// Returns the raw sum in the table's units of 1e-8; the caller divides by 1e8.
template <std::size_t N> double series(const Term (&terms)[N], double tau)
{
    double sum = 0;
    for (const Term& t : terms)
        sum += t.a * std::cos(t.b + t.c * tau);
    return sum;
}

double sinDeg(double degrees)
{
    return std::sin(degrees * kRad);
}

} // namespace

double LunarAstronomy::normalize(double degrees)
{
    // fmod keeps the sign of its first argument, so -30 gives -30, which becomes 330. A tiny
    // negative value plus 360 can round to exactly 360, and the last line maps that to 0.
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360;
    return d >= 360 ? 0 : d;
}

double LunarAstronomy::decimalYear(double jd)
{
    // Uses the mean Gregorian year, so kJd2000 gives exactly 2000.0.
    return 2000 + (jd - kJd2000) / 365.2425;
}

double LunarAstronomy::deltaTSeconds(double y)
{
    // Espenak & Meeus (2006), the polynomials of the NASA eclipse pages.
    if (y < -500) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y < 500) {
        const double u = y / 100;
        return 10583.6 +
               u * (-1014.41 +
                    u * (33.78311 + u * (-5.952053 + u * (-0.1798452 + u * (0.022174192 + u * 0.0090316521)))));
    }
    if (y < 1600) {
        const double u = (y - 1000) / 100;
        return 1574.2 + u * (-556.01 + u * (71.23472 +
                                            u * (0.319781 + u * (-0.8503463 + u * (-0.005050998 + u * 0.0083572073)))));
    }
    if (y < 1700) {
        const double t = y - 1600;
        return 120 - 0.9808 * t - 0.01532 * t * t + t * t * t / 7129;
    }
    if (y < 1800) {
        const double t = y - 1700;
        return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * t * t * t - t * t * t * t / 1174000;
    }
    if (y < 1860) {
        const double t = y - 1800;
        return 13.72 + t * (-0.332447 +
                            t * (0.0068612 +
                                 t * (0.0041116 + t * (-0.00037436 + t * (0.0000121272 +
                                                                          t * (-0.0000001699 + t * 0.000000000875))))));
    }
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 + t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174))));
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - 0.000197 * t)));
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    if (y < 2150) {
        const double u = (y - 1820) / 100;
        // The linear term vanishes at 2150, so this branch joins the parabola used after it.
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    }
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u;
}

double LunarAstronomy::lunationJde(double k)
{
    // t is in Julian centuries, at 1236.85 lunations per century.
    const double t = k / 1236.85;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    // The mean phase in dynamical time, before any correction.
    double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
    // e scales the terms that contain the Sun's mean anomaly m; mp is the Moon's mean anomaly, f
    // its argument of latitude and om the longitude of its ascending node.
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;
    const double m = 2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3;
    const double mp = 201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4;
    const double f = 160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4;
    const double om = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3;

    // A fractional part of k near 0.5 selects the full moon coefficients. floor keeps this right
    // for negative k: -1.5 has fractional part 0.5 (full), and -2 has 0 (new).
    const bool full = std::fabs(k - std::floor(k) - 0.5) < 0.25;
    // The new and the full moon differ only in the first coefficients.
    const double c[7] = {full ? -0.40614 : -0.40720, full ? 0.17302 : 0.17241, full ? 0.01614 : 0.01608,
                         full ? 0.01043 : 0.01039,   full ? 0.00734 : 0.00739, full ? -0.00515 : -0.00514,
                         full ? 0.00209 : 0.00208};
    jde += c[0] * sinDeg(mp) + c[1] * e * sinDeg(m) + c[2] * sinDeg(2 * mp) + c[3] * sinDeg(2 * f) +
           c[4] * e * sinDeg(mp - m) + c[5] * e * sinDeg(mp + m) + c[6] * e * e * sinDeg(2 * m) -
           0.00111 * sinDeg(mp - 2 * f) - 0.00057 * sinDeg(mp + 2 * f) + 0.00056 * e * sinDeg(2 * mp + m) -
           0.00042 * sinDeg(3 * mp) + 0.00042 * e * sinDeg(m + 2 * f) + 0.00038 * e * sinDeg(m - 2 * f) -
           0.00024 * e * sinDeg(2 * mp - m) - 0.00017 * sinDeg(om) - 0.00007 * sinDeg(mp + 2 * m) +
           0.00004 * sinDeg(2 * mp - 2 * f) + 0.00004 * sinDeg(3 * m) + 0.00003 * sinDeg(mp + m - 2 * f) +
           0.00003 * sinDeg(2 * mp + 2 * f) - 0.00003 * sinDeg(mp + m + 2 * f) + 0.00003 * sinDeg(mp - m + 2 * f) -
           0.00002 * sinDeg(mp - m - 2 * f) - 0.00002 * sinDeg(3 * mp + m) + 0.00002 * sinDeg(4 * mp);

    // Planetary arguments.
    const double a[14] = {299.77 + 0.107408 * k - 0.009173 * t2,
                          251.88 + 0.016321 * k,
                          251.83 + 26.651886 * k,
                          349.42 + 36.412478 * k,
                          84.66 + 18.206239 * k,
                          141.74 + 53.303771 * k,
                          207.14 + 2.453732 * k,
                          154.84 + 7.306860 * k,
                          34.52 + 27.261239 * k,
                          207.19 + 0.121824 * k,
                          291.34 + 1.844379 * k,
                          161.72 + 24.198154 * k,
                          239.56 + 25.513099 * k,
                          331.55 + 3.592518 * k};
    const double amplitude[14] = {0.000325, 0.000165, 0.000164, 0.000126, 0.000110, 0.000062, 0.000060,
                                  0.000056, 0.000047, 0.000042, 0.000040, 0.000037, 0.000035, 0.000023};
    // Adds the fourteen planetary corrections, each amplitude in days.
    for (int i = 0; i < 14; ++i)
        jde += amplitude[i] * sinDeg(a[i]);
    return jde;
}

double LunarAstronomy::lunationUt(double k)
{
    const double jde = lunationJde(k);
    // ΔT is in seconds, so it is divided by 86400 to give days; about 71.6 s is about 0.00083
    // days.
    return jde - deltaTSeconds(decimalYear(jde)) / 86400;
}

long long LunarAstronomy::nearestNewMoon(double jd)
{
    // Inverts the linear term of the mean phase and rounds to the nearest integer. For example, jd
    // 2451565 gives 14.90234 / 29.530588861 ≈ 0.5046, and adding 0.5 and taking the floor gives k
    // = 1.
    return (long long)std::floor((jd - 2451550.09766) / 29.530588861 + 0.5);
}

double LunarAstronomy::sunLongitudeJde(double jde)
{
    // τ counts Julian millennia from J2000.0.
    const double tau = (jde - 2451545.0) / 365250;
    // A nested form of L0 + τL1 + τ²L2 + …; dividing by 1e8 leaves Earth's heliocentric longitude
    // in radians.
    const double l = (series(kL0, tau) +
                      tau * (series(kL1, tau) +
                             tau * (series(kL2, tau) +
                                    tau * (series(kL3, tau) + tau * (series(kL4, tau) + tau * series(kL5, tau)))))) /
                     1e8;
    // The distance in AU, which is needed only for the aberration below.
    const double r = (series(kR0, tau) + tau * series(kR1, tau)) / 1e8;
    // The nutation arguments take Julian centuries.
    const double t = tau * 10;
    // Geocentric, then the FK5 correction of VSOP87's longitude.
    double lambda = l / kRad + 180;
    lambda -= 0.09033 / 3600;
    // Nutation in longitude (Meeus ch. 22, to 0.5") and aberration.
    const double omega = 125.04452 - 1934.136261 * t;
    const double sunMean = 280.4665 + 36000.7698 * t;
    const double moonMean = 218.3165 + 481267.8813 * t;
    const double nutation =
        -17.20 * sinDeg(omega) - 1.32 * sinDeg(2 * sunMean) - 0.23 * sinDeg(2 * moonMean) + 0.21 * sinDeg(2 * omega);
    // Nutation is in arc seconds; aberration of 20.4898″ shrinks as the distance r grows.
    lambda += nutation / 3600 - 20.4898 / 3600 / r;
    return normalize(lambda);
}

double LunarAstronomy::sunLongitudeUt(double jdUt)
{
    // ΔT is looked up at the UT year rather than the dynamical one; the two differ by seconds,
    // which does not change the polynomial's value in any noticeable way.
    return sunLongitudeJde(jdUt + deltaTSeconds(decimalYear(jdUt)) / 86400);
}

double LunarAstronomy::sunRate(double jd)
{
    // From the equation of centre: the mean rate, faster near perihelion (early January).
    const double anomaly = 357.52911 + 0.98560028 * (jd - 2451545.0);
    // The cosine terms peak at anomaly 0: 0.9856473 + 0.032995 + 0.000345 ≈ 1.019 degrees a day,
    // and at anomaly 180 the rate falls to about 0.953.
    return 0.9856473 + 0.032995 * std::cos(anomaly * kRad) + 0.000345 * std::cos(2 * anomaly * kRad);
}

double LunarAstronomy::sunReachesUt(double longitude, double jdGuess)
{
    // Newton's method with the rate from the equation of centre, which is good to about 3e-4 of itself: a step
    // leaves that share of the gap it closes, so from a guess within a twentieth of a degree one evaluation of the
    // series lands within a tenth of a second.
    double jd = jdGuess;
    for (int i = 0; i < 12; ++i) {
        // Maps the difference into [-180, 180) so the Sun is moved the short way. For example, a
        // target of 0 with the Sun at 359.5 gives normalize(-179.5) - 180 = 0.5.
        const double gap = normalize(longitude - sunLongitudeUt(jd) + 180) - 180;
        // The step is applied before the break test, so even a small final gap still refines jd.
        // The loop stops after at most 12 evaluations.
        jd += gap / sunRate(jd);
        if (std::fabs(gap) < 0.05) break;
    }
    return jd;
}

double LunarAstronomy::sunGuessUt(double longitude, double jdFrom, double longitudeFrom)
{
    // The rate taken half-way: over a month its error stays below a hundredth of a degree.
    const double gap = normalize(longitude - longitudeFrom + 180) - 180;
    // Estimates the midpoint of the trip with the starting rate, then covers the whole gap at the
    // rate found there. For example, a 30-degree gap at about 1 degree a day reads the rate about
    // 15 days on.
    const double half = jdFrom + gap / 2 / sunRate(jdFrom);
    return jdFrom + gap / sunRate(half);
}
