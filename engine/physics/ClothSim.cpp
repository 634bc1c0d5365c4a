#include "engine/physics/ClothSim.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace sb {

SB_REGISTER(ClothSim, Behaviour) {
    t.field("stretchingStiffness", &ClothSim::stretchingStiffness)
        .field("bendingStiffness", &ClothSim::bendingStiffness)
        .field("worldVelocityScale", &ClothSim::worldVelocityScale)
        .field("worldAccelerationScale", &ClothSim::worldAccelerationScale)
        .field("randomAcceleration", &ClothSim::randomAcceleration)
        .field("externalAcceleration", &ClothSim::externalAcceleration)
        .field("useGravity", &ClothSim::useGravity)
        .field("damping", &ClothSim::damping)
        .field("solverIterations", &ClothSim::solverIterations);
}

void FieldCodec<ClothCoefficient>::read(ClothCoefficient& v, const nlohmann::json& j, LoadContext& c) {
    float pair[2] = {v.maxDistance, v.collisionSphereDistance};
    if (!readFloats(pair, 2, j, c)) return;
    v.maxDistance = pair[0];
    v.collisionSphereDistance = pair[1];
}

namespace {

bool sameFrame(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

float safeDiv(float v, float d) { return std::fabs(d) < 1e-12f ? v : v / d; }

} // namespace

void ClothSim::onEnable() {
    restartMotion();
    if (PhysicsWorld* w = findPhysicsWorld(*this)) w->addCloth(*this);
}

void ClothSim::onDisable() {
    if (world_) world_->removeCloth(*this);
}

ClothSim::~ClothSim() {
    if (world_) world_->removeCloth(*this);
}

void ClothSim::restartMotion() { motionKnown_ = false; }

void ClothSim::setMesh(const MeshData& mesh) {
    rest_.clear();
    normals_.clear();
    stretch_.clear();
    bend_.clear();
    vertexToParticle_.clear();
    if (!mesh.valid()) {
        Log::error("cloth: \"" + object().path() + "\": the mesh is broken; the cloth is empty");
        positions_.clear();
        previous_.clear();
        coefficients_.clear();
        return;
    }
    // Vertices at the same place (split for texture seams) are one particle.
    std::map<std::tuple<float, float, float>, uint32_t> seen;
    MeshData withNormals = mesh;
    if (withNormals.normals.size() != mesh.positions.size()) withNormals.recalculateNormals();
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        Vec3 p = mesh.positions[v];
        auto [it, fresh] = seen.try_emplace({p.x, p.y, p.z}, uint32_t(rest_.size()));
        if (fresh) {
            rest_.push_back(p);
            normals_.push_back({});
        }
        normals_[it->second] += withNormals.normals[v];
        vertexToParticle_.push_back(it->second);
    }
    for (Vec3& n : normals_) n = n.sqrLength() > 1e-12f ? n.normalized() : Vec3::up();

    // Edges stretch; across each edge shared by two triangles, the far corners bend.
    std::unordered_map<uint64_t, std::vector<uint32_t>> edgeOpposites;
    std::vector<uint64_t> edgeOrder;
    auto edgeKey = [](uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; };
    for (const auto& sub : mesh.subMeshes) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            uint32_t t[3] = {vertexToParticle_[sub[i]], vertexToParticle_[sub[i + 1]], vertexToParticle_[sub[i + 2]]};
            if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
            for (int e = 0; e < 3; ++e) {
                uint64_t key = edgeKey(t[e], t[(e + 1) % 3]);
                auto [it, fresh] = edgeOpposites.try_emplace(key);
                if (fresh) edgeOrder.push_back(key);
                it->second.push_back(t[(e + 2) % 3]);
            }
        }
    }
    for (uint64_t key : edgeOrder) {
        uint32_t a = uint32_t(key >> 32), b = uint32_t(key & 0xffffffffu);
        stretch_.push_back({a, b, Vec3::distance(rest_[a], rest_[b])});
        const auto& opp = edgeOpposites[key];
        if (opp.size() == 2 && opp[0] != opp[1])
            bend_.push_back({opp[0], opp[1], Vec3::distance(rest_[opp[0]], rest_[opp[1]])});
    }
    coefficients_.assign(rest_.size(), ClothCoefficient{});
    resetParticles();
}

void ClothSim::setCoefficients(const std::vector<ClothCoefficient>& records) {
    if (records.size() != rest_.size()) {
        Log::error("cloth: \"" + object().path() + "\": " + std::to_string(records.size()) +
                   " coefficients given for " + std::to_string(rest_.size()) + " particles; refused");
        return;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const ClothCoefficient& r = records[i];
        if (!(r.maxDistance >= 0) || !(r.collisionSphereDistance >= 0)) {
            Log::error("cloth: \"" + object().path() + "\": coefficient " + std::to_string(i) +
                       " has a negative or NaN distance; refused");
            return;
        }
    }
    coefficients_ = records;
}

void ClothSim::vertexPositions(std::vector<Vec3>& out) const {
    out.resize(vertexToParticle_.size());
    for (size_t v = 0; v < vertexToParticle_.size(); ++v) out[v] = positions_[vertexToParticle_[v]];
}

void ClothSim::resetParticles() {
    positions_ = rest_;
    previous_ = rest_;
    restartMotion();
}

void ClothSim::step(float dt, Vec3 gravity) {
    if (rest_.empty() || !(dt > 0)) return;
    const SceneTransform& t = transform();
    const Mat4& frame = t.localToWorld();
    Vec3 origin = t.position();
    Quat turn = t.rotation();
    Vec3 scale = t.lossyScale();
    if (!origin.isFinite()) return;
    if (!motionKnown_) {
        lastFrame_ = frame;
        lastPosition_ = origin;
        lastVelocity_ = {};
        motionKnown_ = true;
    }
    Vec3 velocity = (origin - lastPosition_) / dt;
    Vec3 acceleration = (velocity - lastVelocity_) / dt;
    const size_t n = rest_.size();
    auto pinned = [&](size_t i) { return coefficients_[i].maxDistance == 0; };

    // The object moved: free particles trail behind by the velocity scale's share of it.
    float trail = clamp01(worldVelocityScale);
    if (trail > 0 && !sameFrame(frame, lastFrame_)) {
        Mat4 carry = frame.inverse() * lastFrame_;
        for (size_t i = 0; i < n; ++i) {
            if (pinned(i)) continue;
            positions_[i] += (carry.transformPoint(positions_[i]) - positions_[i]) * trail;
            previous_[i] += (carry.transformPoint(previous_[i]) - previous_[i]) * trail;
        }
    }

    auto toLocal = [&](Vec3 a) {
        Vec3 l = turn.inverse() * a;
        return Vec3{safeDiv(l.x, scale.x), safeDiv(l.y, scale.y), safeDiv(l.z, scale.z)};
    };
    Vec3 steady = externalAcceleration - acceleration * clamp01(worldAccelerationScale);
    if (useGravity && gravity.isFinite()) steady += gravity;
    Vec3 steadyLocal = toLocal(steady);
    bool gusts = !(randomAcceleration == Vec3{}) && randomAcceleration.isFinite();
    auto random = [this] {
        // xorshift64*: the same sequence on every run.
        random_ ^= random_ >> 12;
        random_ ^= random_ << 25;
        random_ ^= random_ >> 27;
        uint64_t r = random_ * 0x2545f4914f6cdd1dull;
        return float(r >> 40) / float(1u << 23) - 1.0f; // -1..1
    };
    float keep = 1 - clamp01(damping);
    for (size_t i = 0; i < n; ++i) {
        if (pinned(i)) {
            positions_[i] = previous_[i] = rest_[i];
            continue;
        }
        Vec3 a = steadyLocal;
        if (gusts)
            a += toLocal(
                {random() * randomAcceleration.x, random() * randomAcceleration.y, random() * randomAcceleration.z});
        Vec3 x = positions_[i];
        Vec3 next = x + (x - previous_[i]) * keep + a * (dt * dt);
        previous_[i] = x;
        positions_[i] = next;
    }

    int iterations = std::clamp(solverIterations, 1, 16);
    auto perPass = [iterations](float k) { return 1 - std::pow(1 - clamp01(k), 1.0f / float(iterations)); };
    float ks = perPass(stretchingStiffness), kb = perPass(bendingStiffness);
    auto project = [&](const Constraint& c, float k) {
        float wa = pinned(c.a) ? 0.0f : 1.0f, wb = pinned(c.b) ? 0.0f : 1.0f;
        if (wa + wb == 0) return;
        Vec3 d = positions_[c.b] - positions_[c.a];
        float len = d.length();
        if (len < 1e-9f) return;
        Vec3 corr = d * ((len - c.rest) / len * k / (wa + wb));
        positions_[c.a] += corr * wa;
        positions_[c.b] -= corr * wb;
    };
    for (int pass = 0; pass < iterations; ++pass) {
        if (ks > 0)
            for (const Constraint& c : stretch_) project(c, ks);
        if (kb > 0)
            for (const Constraint& c : bend_) project(c, kb);
        for (size_t i = 0; i < n; ++i) {
            const ClothCoefficient& co = coefficients_[i];
            if (co.maxDistance == 0) {
                positions_[i] = rest_[i];
                continue;
            }
            Vec3 off = positions_[i] - rest_[i];
            if (isFinite(co.maxDistance) && off.sqrLength() > co.maxDistance * co.maxDistance)
                off = off * (co.maxDistance / off.length());
            float behind = -Vec3::dot(off, normals_[i]);
            if (isFinite(co.collisionSphereDistance) && behind > co.collisionSphereDistance)
                off += normals_[i] * (behind - co.collisionSphereDistance);
            positions_[i] = rest_[i] + off;
        }
    }
    lastFrame_ = frame;
    lastPosition_ = origin;
    lastVelocity_ = velocity;
}

} // namespace sb
