// Sine and cosine in double-double arithmetic (about 104 bits), rounded once
// at the end: the result is the correctly rounded value unless the true one
// lies within about 2^-100 of a halfway point between two doubles.
#include "records/trig.h"

#include <cmath>

namespace {

// An unevaluated sum hi + lo with |lo| at most half an ulp of hi.
struct Wide {
    double hi;
    double lo;
};

Wide quickTwoSum(double a, double b)   // needs |a| >= |b|
{
    const double s = a + b;
    return {s, b - (s - a)};
}

Wide twoSum(double a, double b)
{
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// Dekker's exact product; the build forbids fused multiply-adds, so every
// step rounds as written.
Wide twoProduct(double a, double b)
{
    constexpr double splitter = 134217729.0;   // 2^27 + 1
    const double ta = splitter * a;
    const double ah = ta - (ta - a);
    const double al = a - ah;
    const double tb = splitter * b;
    const double bh = tb - (tb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Wide add(Wide a, Wide b)
{
    const Wide s = twoSum(a.hi, b.hi);
    const Wide t = twoSum(a.lo, b.lo);
    Wide r = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(r.hi, r.lo + t.lo);
}

Wide negate(Wide a)
{
    return {-a.hi, -a.lo};
}

Wide multiply(Wide a, Wide b)
{
    const Wide p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Wide divide(Wide a, double d)
{
    const double q1 = a.hi / d;
    const Wide p = twoProduct(q1, d);
    const double q2 = (((a.hi - p.hi) - p.lo) + a.lo) / d;
    return quickTwoSum(q1, q2);
}

// pi/2 as three doubles, about 160 bits in all.
constexpr double halfPi1 = 1.5707963267948966;
constexpr double halfPi2 = 6.123233995736766e-17;
constexpr double halfPi3 = -1.4973849048591698e-33;
constexpr double twoOverPi = 0.6366197723675814;

// x = k * pi/2 + r with |r| <= about pi/4; r in double-double.
Wide reduce(double x, double* quadrant)
{
    const double k = std::nearbyint(x * twoOverPi);
    *quadrant = k;
    Wide r = add({x, 0.0}, negate(twoProduct(k, halfPi1)));
    r = add(r, negate(twoProduct(k, halfPi2)));
    return add(r, {-(k * halfPi3), 0.0});
}

// The Taylor series from its first term: sin with first = r, cos with 1;
// each term is the last times -r^2 / ((n + 1)(n + 2)). At |r| <= pi/4 the
// terms fall below 2^-110 of the sum by n = 30.
Wide series(Wide r, Wide first, int n)
{
    const Wide minusSquare = negate(multiply(r, r));
    Wide term = first;
    Wide sum = first;
    for (; n < 32; n += 2) {
        term = divide(multiply(term, minusSquare), static_cast<double>((n + 1) * (n + 2)));
        sum = add(sum, term);
    }
    return sum;
}

Wide sinOf(Wide r)
{
    return series(r, r, 1);
}
Wide cosOf(Wide r)
{
    return series(r, {1.0, 0.0}, 0);
}

// quadrant 0..3 of sin(x) = sin(k pi/2 + r).
double sinInQuadrant(Wide r, long quadrant)
{
    switch (quadrant & 3) {
    case 0:
        return sinOf(r).hi;
    case 1:
        return cosOf(r).hi;
    case 2:
        return -sinOf(r).hi;
    default:
        return -cosOf(r).hi;
    }
}

}   // namespace

double roundedSin(double x)
{
    if (x == 0.0 || !std::isfinite(x))
        return x == 0.0 ? x : x - x;
    double k = 0;
    const Wide r = reduce(x, &k);
    return sinInQuadrant(r, static_cast<long>(std::fmod(k, 4.0)) + 4);
}

double roundedCos(double x)
{
    if (!std::isfinite(x))
        return x - x;
    double k = 0;
    const Wide r = reduce(x, &k);
    return sinInQuadrant(r, static_cast<long>(std::fmod(k, 4.0)) + 5);   // cos x = sin(x + pi/2)
}
