/*
 * Implements the engine's scalar, vector, quaternion, colour and matrix arithmetic, plus damped
 * smoothing. Nothing here keeps state between calls; the smoothing velocity belongs to the caller.
 * Products of Quat and of Mat4 apply the right-hand operand first, and fromEuler, euler and trs
 * all depend on that order. Angles are degrees at the interface and radians inside. The normalized
 * methods, lookRotation and Mat4::inverse return a zero or identity value for degenerate input
 * instead of dividing by almost nothing.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace sb {

// The tolerance is relative for large values and has a floor of about 9.5e-7 near zero. For 1000
// and 1000.0005 it is about 0.001, so they count as equal.
bool approxEqual(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
// NaN fails both comparisons and comes back as NaN.
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Clamps t, unlike Vec2::lerp and Vec3::lerp, which extrapolate outside 0..1.
float lerpf(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float moveTowards(float current, float target, float maxDelta) {
    // Returns the target itself once it is within reach, so repeated steps settle instead of
    // swinging around it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
float repeatAngle(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input: -30 stays -30 here and becomes 330.
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-8 rounds to exactly 360 when 360 is added, which would break the
    // half-open range.
    if (r >= 360.0f) r = 0;
    return r;
}
float deltaAngle(float current, float target) {
    // From 10 to 350 the wrapped difference is 340, which becomes -20; exactly 180 stays positive.
    float d = repeatAngle(target - current);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

Vec2 Vec2::normalized() const {
    float l = length();
    // Vectors of length 1e-5 or less become zero, so a caller can test the result for "no
    // direction".
    return l > 1e-5f ? *this / l : Vec2{};
}

Vec3 Vec3::normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec3{};
}

Vec3 Vec3::moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float l = d.length();
    // The zero test matters when maxDelta is negative, since the first test then lets a zero
    // distance through to the division.
    if (l <= maxDelta || l == 0) return target;
    return current + d / l * maxDelta;
}

// Hamilton product: the result turns by `o` first, then by this quaternion.
Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Gives the same result as q * v * inverse(q) for a unit quaternion, using two cross products
// instead of two full quaternion products.
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * w + Vec3::cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return {};
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    // A quaternion stores half the angle, so 90 degrees about up gives y = w = 0.7071.
    float h = degrees * kDegToRad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::fromEuler(Vec3 e) {
    // Z first, then X, then Y: q = qY * qX * qZ.
    return (angleAxis(e.y, Vec3::up()) * angleAxis(e.x, Vec3::right()) * angleAxis(e.z, Vec3::forward())).normalized();
}

// Reads the angles back from the rotation matrix of q, where r12 = -sin(x). The result need not
// match the numbers given to fromEuler: a pitch of -30 comes back as 330, and other triples may
// describe the same rotation.
Vec3 Quat::euler() const {
    Quat q = normalized();
    // Rotation matrix elements needed for the Y*X*Z decomposition.
    float r02 = 2 * (q.x * q.z + q.w * q.y);
    float r12 = 2 * (q.y * q.z - q.w * q.x);
    float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float r10 = 2 * (q.x * q.y + q.w * q.z);
    float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float r20 = 2 * (q.x * q.z - q.w * q.y);
    // Rounding can push the sine just past 1, and asin would then return NaN.
    float sx = clampf(-r12, -1, 1);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // With x at about +90 or -90 degrees, Y and Z turn about the same line and only their
        // difference or sum is defined. The whole turn is given to Y and Z is set to 0.
        ey = std::atan2(-r20, r00);
        ez = 0;
    }
    return {repeatAngle(ex * kRadToDeg), repeatAngle(ey * kRadToDeg), repeatAngle(ez * kRadToDeg)};
}

// Builds an orthonormal right/up/forward basis and converts it to a quaternion. Forward (1,0,0)
// gives r = (0,0,-1) and u = (0,1,0), so tr = 1 and q has y = w = 0.7071, a 90 degree turn about
// Y.
Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-10f) return {};
    Vec3 r = Vec3::cross(up, f);
    // `up` is parallel to the view direction or zero, so another axis is substituted; the 0.9 test
    // picks one that is not parallel to f.
    if (r.sqrLength() < 1e-10f) r = Vec3::cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::right(), f);
    r = r.normalized();
    Vec3 u = Vec3::cross(f, r);
    // Matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch takes the root for the largest quaternion component, so s stays well away from
    // zero in the divisions. A half turn has a trace of -1, for which the first formula would
    // divide by zero.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = Vec3::dot(a, b);
    if (d > 0.999999f) return {};
    // Opposite directions have a zero cross product, so a half turn is made about an axis at right
    // angles to a. Right serves as the helper unless a lies along it, in which case up is used.
    if (d < -0.999999f) {
        Vec3 axis = Vec3::cross(Vec3::right(), a);
        if (axis.sqrLength() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
        return angleAxis(180, axis);
    }
    Vec3 c = Vec3::cross(a, b);
    // With |c| = sin(angle) and d = cos(angle), normalising (c, 1 + d) yields the half-angle
    // quaternion without trigonometry.
    return Quat{c.x, c.y, c.z, 1 + d}.normalized();
}

// Direction and length are interpolated separately. From (2,0,0) to (0,4,0) at t = 0.5 the angle
// is 45 degrees and the length 3, giving about (2.12, 2.12, 0).
Vec3 Vec3::slerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    const float la = a.length(), lb = b.length();
    if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
    const Vec3 ua = a / la, ub = b / lb;
    // Rounding may leave the dot product slightly outside the domain of acos.
    const float d = std::clamp(dot(ua, ub), -1.0f, 1.0f);
    const float length = la + (lb - la) * t;
    // For nearly equal directions the sideways part is too small to normalise accurately, and a
    // straight blend is practically the same.
    if (d > 0.9995f) return lerp(ua, ub, t).normalized() * length;
    const float angle = std::acos(d) * t;
    // The unit vector at right angles to ua in the plane of the two (any one when opposite).
    Vec3 side = ub - ua * d;
    if (side.sqrLength() < 1e-12f) {
        side = cross(ua, std::fabs(ua.x) < 0.9f ? Vec3::right() : Vec3::up());
    }
    side = side.normalized();
    return (ua * std::cos(angle) + side * std::sin(angle)) * length;
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Near-equal rotations make sin(th) approach zero, so they are blended linearly and
    // renormalised.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quat::angle(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, so the result lies between 0 and 180 degrees.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    return d > 1 ? 0 : 2 * std::acos(d) * kRadToDeg;
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    // Avoids dividing by zero below. Otherwise the fraction is the allowed share of the turn: 30
    // degrees out of 90 gives t = 1/3.
    if (a == 0) return to;
    return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

ColorRgba ColorRgba::lerp(ColorRgba a, ColorRgba b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The product applies `o` first, then this matrix, to column vectors.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
            r.at(rr, c) = s;
        }
    return r;
}

// Takes w as 1 and ignores the bottom row, so it suits affine matrices; projections need
// transform() and a divide by w.
Vec3 Mat4::transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, as fits directions and offsets.
Vec3 Mat4::transformVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Vec4 Mat4::transform(Vec4 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

// Inverts by cofactors: inv is filled with the adjugate, then divided by the determinant. The
// index pattern holds for row or column storage alike, because transposing and inverting can be
// swapped.
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A nearly singular matrix yields identity, so callers get no error signal. The test depends
    // on scale: a uniform scale of 1e-7 has determinant 1e-21 and is treated as singular.
    if (std::fabs(det) < 1e-20f) return r;
    float id = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * id;
    return r;
}

// Scales first, then rotates, then translates. Each rotation column is multiplied by one scale
// factor, and q must be a unit quaternion for the columns to be a pure rotation.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    r.at(1, 0) = (2 * (xy + wz)) * s.x;
    r.at(2, 0) = (2 * (xz - wy)) * s.x;
    r.at(0, 1) = (2 * (xy - wz)) * s.y;
    r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    r.at(2, 1) = (2 * (yz + wx)) * s.y;
    r.at(0, 2) = (2 * (xz + wy)) * s.z;
    r.at(1, 2) = (2 * (yz - wx)) * s.z;
    r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

// View space is left-handed (the camera looks along +Z); clip w = view z, so the
// resulting NDC is what OpenGL expects without any further flip.
Mat4 Mat4::perspective(float fovYDegrees, float aspect, float n, float f) {
    Mat4 r;
    float t = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    // Maps depth n to -1 and f to 1 after the divide by w. With n = 1 and f = 3 the terms are 2
    // and -3: z = 1 gives -1/1 and z = 3 gives 3/3.
    r.at(2, 2) = (f + n) / (f - n);
    r.at(2, 3) = -2 * f * n / (f - n);
    r.at(3, 2) = 1;
    // Clears the identity's 1, so that w is the view depth alone.
    r.at(3, 3) = 0;
    return r;
}

// Depth n maps to -1 and f to 1 as in perspective, but w stays 1 and size does not change with
// distance. A halfHeight of 5 with aspect 2 shows x from -10 to 10.
Mat4 Mat4::orthographic(float halfHeight, float aspect, float n, float f) {
    Mat4 r;
    r.at(0, 0) = 1.0f / (halfHeight * aspect);
    r.at(1, 1) = 1.0f / halfHeight;
    r.at(2, 2) = 2.0f / (f - n);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

namespace {
template <class V>
V dampedGeneric(V c, V t, V& v, float smoothTime, float maxSpeed, float dt, float (*dot)(V, V)) {
    float T = std::max(0.0001f, smoothTime);
    float omega = 2.0f / T;
    float x = omega * dt;
    // Polynomial approximation of exp(-x), which stays between 0 and 1 for x >= 0.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    V d = c - t;
    float maxLen = maxSpeed * T;
    float len2 = dot(d, d);
    // Limits speed by shortening the offset that drives the step; tp is then a nearer, temporary
    // target. kUnlimited makes maxLen infinite and skips this.
    if (std::isfinite(maxLen) && len2 > maxLen * maxLen) d = d * (maxLen / std::sqrt(len2));
    V tp = c - d;
    V k = (v + d * omega) * dt;
    v = (v - k * omega) * e;
    V out = tp + (d + k) * e;
    // A positive dot product means the step went past the real target, so it lands there and
    // stops.
    if (dot(t - c, out - t) > 0) {
        out = t;
        v = v * 0.0f;
    }
    return out;
}
float dotf(float a, float b) { return a * b; }
float dot3(Vec3 a, Vec3 b) { return Vec3::dot(a, b); }
float dot2(Vec2 a, Vec2 b) { return Vec2::dot(a, b); }
} // namespace

float dampedApproach(float c, float t, float& v, float T, float maxSpeed, float dt) {
    return dampedGeneric<float>(c, t, v, T, maxSpeed, dt, dotf);
}
Vec3 dampedApproach(Vec3 c, Vec3 t, Vec3& v, float T, float maxSpeed, float dt) {
    return dampedGeneric<Vec3>(c, t, v, T, maxSpeed, dt, dot3);
}
Vec2 dampedApproach(Vec2 c, Vec2 t, Vec2& v, float T, float maxSpeed, float dt) {
    return dampedGeneric<Vec2>(c, t, v, T, maxSpeed, dt, dot2);
}
float dampedApproachAngle(float c, float t, float& v, float T, float maxSpeed, float dt) {
    float delta = repeatAngle(t - c);
    if (delta > 180.0f) delta -= 360.0f;
    // The goal is c plus the shortest turn, so the result is not wrapped: from 350 towards 10 it
    // heads for 370.
    return dampedApproach(c, c + delta, v, T, maxSpeed, dt);
}

} // namespace sb
