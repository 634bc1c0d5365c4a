// Math types of the engine. Left-handed world: +X right, +Y up, +Z forward.
// Euler angles are in degrees and apply Z first, then X, then Y.
#pragma once

#include <cmath>

namespace sb {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

// Tolerant float comparison used wherever the game asks "is this (about) equal".
bool approxEqual(float a, float b);
float clamp01(float v);
float clampf(float v, float lo, float hi);
float lerpf(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
// Wraps an angle in degrees into [0, 360).
float repeatAngle(float degrees);
// Shortest signed difference from `current` to `target`, in degrees, in (-180, 180].
float deltaAngle(float current, float target);
inline bool isFinite(float v) { return std::isfinite(v); }

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float sqrLength() const { return x * x + y * y; }
    Vec2 normalized() const;
    static float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
    static Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const Vec3&) const = default;
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const;
    bool isFinite() const { return sb::isFinite(x) && sb::isFinite(y) && sb::isFinite(z); }
    static float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
    static Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
    static Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
    // Spherical interpolation of two vectors from the origin (t clamped to 0..1): the
    // direction turns from a's towards b's by the fraction t of the angle between them
    // and the length goes from a's towards b's by t. A zero vector falls back to lerp;
    // opposite directions turn about an axis at right angles to a.
    static Vec3 slerp(Vec3 a, Vec3 b, float t);
    // Approximate comparison of the whole vector (squared distance below 1e-10).
    static bool approx(Vec3 a, Vec3 b) { return (a - b).sqrLength() < 1e-10f; }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};

inline Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Quat&) const = default;
    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // Euler angles in degrees, each in [0, 360).
    Vec3 euler() const;
    static Quat identity() { return {}; }
    static Quat fromEuler(Vec3 degrees);
    static Quat fromEuler(float x, float y, float z) { return fromEuler(Vec3{x, y, z}); }
    static Quat angleAxis(float degrees, Vec3 axis);
    // Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    static Quat fromToRotation(Vec3 from, Vec3 to);
    static Quat slerp(Quat a, Quat b, float t);
    static float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float angle(Quat a, Quat b);
    static Quat rotateTowards(Quat from, Quat to, float maxDegrees);
};

struct ColorRgba {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr ColorRgba() = default;
    constexpr ColorRgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const ColorRgba&) const = default;
    ColorRgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    static ColorRgba lerp(ColorRgba a, ColorRgba b, float t);
};

// Column-major 4x4 matrix, used for transforms and cameras.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    Vec4 transform(Vec4 v) const;
    Mat4 inverse() const;
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float halfHeight, float aspect, float nearZ, float farZ);
};

// One step of critically damped smoothing towards a target (the ease-in/ease-out
// smoothing of Game Programming Gems 4). `velocity` is kept by the caller.
float dampedApproach(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
Vec3 dampedApproach(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt);
Vec2 dampedApproach(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float maxSpeed, float dt);
// Angle form, in degrees: approaches along the shortest way round.
float dampedApproachAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);

constexpr float kUnlimited = INFINITY;

// a + b, held at the ends of the int range instead of overflowing (saved counters).
inline int saturatingAdd(int a, int b) {
    long long v = (long long)a + b;
    return v > 2147483647LL ? 2147483647 : v < -2147483648LL ? int(-2147483648LL) : int(v);
}

} // namespace sb
