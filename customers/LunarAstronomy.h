#pragma once

// The moments the Korean calendar is made of: new and full moons and the Sun's longitude. Times are Julian days;
// "jde" is dynamical time, everything else universal time (UT), which is dynamical time less ΔT.
//
// New and full moons: Meeus, Astronomical Algorithms (2nd ed.), chapter 49, with all periodic and planetary
// corrections (about 20 seconds in this era). Sun: VSOP87 truncated as in Meeus' appendix III, with the FK5
// correction, nutation in longitude and aberration (about 1 arc second, i.e. about 25 seconds of time).
// ΔT: the polynomials of Espenak and Meeus (2006), without the lunar acceleration correction.
class LunarAstronomy
{
public:
    // Julian day of 2000-01-01 00:00.
    static constexpr double kJd2000 = 2451544.5;

    static double deltaTSeconds(double year); // year with fraction
    static double decimalYear(double jd);

    // Lunation k counts new moons from that of 2000-01-06 (k = 0); k + 0.5 is the full moon after new moon k.
    static double lunationJde(double k);
    static double lunationUt(double k);
    // The lunation number of the new moon nearest to jd.
    static long long nearestNewMoon(double jd);

    // Apparent geocentric ecliptic longitude of the Sun, degrees in [0, 360).
    static double sunLongitudeJde(double jde);
    static double sunLongitudeUt(double jdUt);
    // The UT moment the Sun's apparent longitude reaches `longitude` (degrees), the one nearest to `jdGuess`.
    static double sunReachesUt(double longitude, double jdGuess);
    // Where the Sun reaches `longitude` when it stood at `longitudeFrom` at jdFrom, from its rate alone: a guess for
    // sunReachesUt, within about 0.01 degree for a month away.
    static double sunGuessUt(double longitude, double jdFrom, double longitudeFrom);
    // The Sun's motion in longitude, degrees per day (0.953 to 1.019).
    static double sunRate(double jd);

    static double normalize(double degrees); // into [0, 360)
};
