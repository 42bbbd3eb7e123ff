// Points, rectangles and 2D affine transforms of the scene, in double precision.
#pragma once

#include <cmath>

struct ZVireoPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ZVireoPoint &, const ZVireoPoint &) = default;
};

struct ZVireoRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool contains(const ZVireoPoint &p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    ZVireoPoint center() const { return {x + width / 2, y + height / 2}; }
    friend bool operator==(const ZVireoRect &, const ZVireoRect &) = default;
};

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
class ZVireoTransform2D {
public:
    ZVireoTransform2D() = default;
    ZVireoTransform2D(double m11, double m12, double m21, double m22, double dx, double dy)
        : m_11(m11), m_12(m12), m_21(m21), m_22(m22), m_dx(dx), m_dy(dy)
    {
    }
    static ZVireoTransform2D translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static ZVireoTransform2D scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise in screen coordinates (y down) for positive degrees.
    static ZVireoTransform2D rotation(double degrees)
    {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        double c = std::cos(r), s = std::sin(r);
        // Exact values for the quarter turns, so that 90 degrees maps axes exactly.
        const double q = degrees / 90.0;
        if (q == std::floor(q)) {
            const int k = ((static_cast<int>(std::fmod(q, 4.0)) % 4) + 4) % 4;
            const double cs[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
            c = cs[k];
            s = sn[k];
        }
        return {c, s, -s, c, 0, 0};
    }

    // The transform that applies `first`, then this one.
    ZVireoTransform2D operator*(const ZVireoTransform2D &first) const
    {
        const ZVireoTransform2D &a = *this, &b = first;
        return {a.m_11 * b.m_11 + a.m_21 * b.m_12,
                a.m_12 * b.m_11 + a.m_22 * b.m_12,
                a.m_11 * b.m_21 + a.m_21 * b.m_22,
                a.m_12 * b.m_21 + a.m_22 * b.m_22,
                a.m_11 * b.m_dx + a.m_21 * b.m_dy + a.m_dx,
                a.m_12 * b.m_dx + a.m_22 * b.m_dy + a.m_dy};
    }

    ZVireoPoint map(const ZVireoPoint &p) const
    {
        return {m_11 * p.x + m_21 * p.y + m_dx, m_12 * p.x + m_22 * p.y + m_dy};
    }
    bool isInvertible() const { return determinant() != 0 && std::isfinite(determinant()); }
    double determinant() const { return m_11 * m_22 - m_12 * m_21; }
    // The inverse; the identity when the transform cannot be inverted (a zero scale).
    ZVireoTransform2D inverted(bool *ok = nullptr) const
    {
        const double d = determinant();
        if (!isInvertible()) {
            if (ok)
                *ok = false;
            return {};
        }
        if (ok)
            *ok = true;
        const double i11 = m_22 / d, i12 = -m_12 / d, i21 = -m_21 / d, i22 = m_11 / d;
        return {i11, i12, i21, i22, -(i11 * m_dx + i21 * m_dy), -(i12 * m_dx + i22 * m_dy)};
    }

    double m11() const { return m_11; }
    double m12() const { return m_12; }
    double m21() const { return m_21; }
    double m22() const { return m_22; }
    double dx() const { return m_dx; }
    double dy() const { return m_dy; }

private:
    double m_11 = 1, m_12 = 0, m_21 = 0, m_22 = 1, m_dx = 0, m_dy = 0;
};
