/*
 * Simulates cloth as particles in the object's local space. A mesh, made from the shape fields or
 * given from code, is welded into particles, and its edges become distance constraints sorted into
 * batches. Each step carries the particles along with the object's motion, moves them by their
 * implied speed and the accelerations, then repeats constraints, per-particle limits and collider
 * pushes. Speed is not stored: it is the difference between the current and previous positions, so
 * code that moves a particle must decide whether to move both. Pins are coefficient records with a
 * distance of 0, and building a new mesh clears them.
 */
#include "engine/physics/ClothSim.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereShape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace sb {

SB_REGISTER(ClothSim, Behaviour) {
    t.field("stretchingStiffness", &ClothSim::stretchingStiffness, "0..1, how hard the edges keep their length")
        .field("bendingStiffness", &ClothSim::bendingStiffness,
               "0..1, how hard neighbouring triangles keep their angle")
        .field("worldVelocityScale", &ClothSim::worldVelocityScale,
               "0..1, how much the object's own motion makes the cloth trail")
        .field("worldAccelerationScale", &ClothSim::worldAccelerationScale,
               "0..1, how much the object's acceleration swings the cloth")
        .field("randomAcceleration", &ClothSim::randomAcceleration,
               "world units/s², a random extra per particle and step (wind-like)")
        .field("externalAcceleration", &ClothSim::externalAcceleration, "world units/s², e.g. a steady wind")
        .field("useGravity", &ClothSim::useGravity, "the world's gravity acts on the free particles")
        .field("damping", &ClothSim::damping, "0..1, share of the particle speed lost per step")
        .field("solverIterations", &ClothSim::solverIterations, "constraint passes per step, 1..16")
        .field("shape", &ClothSim::shape, "mesh made at creation from the fields below; None: setMesh from code")
        .field("shapeSize", &ClothSim::shapeSize,
               "Sheet: width x, height y; Tube: bottom radius x, height y, top radius z")
        .field("columns", &ClothSim::columns, "particles across (around, for a tube), 2..256")
        .field("rows", &ClothSim::rows, "particles from y = 0 up to the height, 2..256")
        .field("pinnedRows", &ClothSim::pinnedRows, "rows counted from the top that start pinned")
        .field("colliders", &ClothSim::colliders, "sphere and capsule colliders the free particles stay out of")
        .check([](const ClothSim& c) -> std::string {
            // An empty entry is refused here when the scene data is checked, but gatherSolids
            // looks again at each step because a reference or a list set from code can differ by
            // then.
            for (size_t k = 0; k < c.colliders.size(); ++k) {
                const Collider3D* col = c.colliders[k].get();
                if (!col) return "colliders entry " + std::to_string(k) + " is empty";
                if (!dynamic_cast<const SphereShape*>(col) && !dynamic_cast<const CapsuleShape*>(col))
                    return "colliders entry " + std::to_string(k) + " is neither a sphere nor a capsule";
            }
            return "";
        });
}

void FieldCodec<ClothCoefficient>::read(ClothCoefficient& v, const nlohmann::json& j, LoadContext& c) {
    // The pair starts from the present values and is copied back only after a successful read, so
    // a bad record leaves the coefficient as it was.
    float pair[2] = {v.maxDistance, v.collisionSphereDistance};
    if (!readFloats(pair, 2, j, c)) return;
    v.maxDistance = pair[0];
    v.collisionSphereDistance = pair[1];
}

namespace {

// An exact bit comparison: an object that has not moved gives the same matrix again, and step can
// then skip the carry.
bool sameFrame(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// A flat scale axis passes the value through undivided instead of producing infinity.
float safeDiv(float v, float d) { return std::fabs(d) < 1e-12f ? v : v / d; }

// The closest point to p on the segment a..b.
Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = ab.sqrLength();
    // A sphere arrives here as a segment with equal ends, which would otherwise divide by zero.
    if (len2 < 1e-12f) return a;
    float t = std::clamp(Vec3::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

} // namespace

// Lays out a grid of vertices row by row from y = 0, appends a second copy of it for the back
// faces, and joins neighbouring rows and columns with two triangles per cell and side. Column and
// row counts are clamped to 2..256, which also keeps the divisions by count minus one valid.
MeshData makeClothMesh(ClothShape shape, Vec3 size, int columns, int rows) {
    MeshData m;
    if (shape == ClothShape::None) return m;
    const int cols = std::clamp(columns, 2, 256), rws = std::clamp(rows, 2, 256);
    const bool tube = shape == ClothShape::Tube;
    // A tube repeats its first column at the end for the texture seam; the two share particles.
    const int across = tube ? cols + 1 : cols;
    for (int r = 0; r < rws; ++r) {
        float v = float(r) / float(rws - 1);
        for (int c = 0; c < across; ++c) {
            float u = float(c) / float(across - 1);
            Vec3 p;
            if (tube) {
                float radius = size.x + (size.z - size.x) * v;
                // The seam column takes exactly angle 0, not 2π, whose float sine is not quite 0.
                // setMesh merges only identical positions, so a rounding difference would leave
                // the tube split open.
                float angle = c == cols ? 0.0f : 2 * kPi * float(c) / float(cols);
                p = {std::sin(angle) * radius, size.y * v, -std::cos(angle) * radius};
            } else {
                p = {size.x * (u - 0.5f), size.y * v, 0};
            }
            m.positions.push_back(p);
            m.uvs.push_back({u, v});
        }
    }
    // Front faces look along -Z for a sheet (towards a camera looking along +Z) and
    // outwards for a tube; the back faces are the same corners in the other order, on
    // vertices of their own so that each side gets its own normals.
    const uint32_t n = uint32_t(m.positions.size());
    // The back copy of vertex i is n + i, at the same place, so setMesh turns the two into one
    // particle.
    for (uint32_t i = 0; i < n; ++i) {
        m.positions.push_back(m.positions[i]);
        m.uvs.push_back(m.uvs[i]);
    }
    std::vector<uint32_t> idx;
    for (int r = 0; r + 1 < rws; ++r)
        for (int c = 0; c + 1 < across; ++c) {
            // Corners of one cell: bottom left, bottom right, top left, top right. With 10 across,
            // the cell at row 1, column 2 has 12, 13, 22 and 23.
            uint32_t bl = uint32_t(r * across + c), br = bl + 1, tl = bl + uint32_t(across), tr = tl + 1;
            idx.insert(idx.end(), {bl, tl, br, br, tl, tr});
            idx.insert(idx.end(), {n + bl, n + br, n + tl, n + br, n + tr, n + tl});
        }
    m.subMeshes = {std::move(idx)};
    m.recalculateNormals();
    return m;
}

void ClothSim::onCreate() {
    // Particles that already exist mean code has called setMesh first; that mesh is kept.
    if (shape == ClothShape::None || !rest_.empty()) return;
    setMesh(makeClothMesh(shape, shapeSize, columns, rows));
    // The top rows hang from the object: they start pinned.
    const int rws = std::clamp(rows, 2, 256), pinned = std::clamp(pinnedRows, 0, rws);
    if (pinned == 0) return;
    // Height of the lowest pinned row. Height 2 with 5 rows and 2 pinned gives 2 × 3 / 4 = 1.5, so
    // the rows at 1.5 and 2 are held.
    const float lowest = shapeSize.y * float(rws - pinned) / float(rws - 1);
    // Covers rounding between this height and the one makeClothMesh computed. It is far below the
    // smallest row gap, 1/255 of the height, so no extra row is caught.
    const float slack = 1e-4f * std::fabs(shapeSize.y);
    for (size_t i = 0; i < rest_.size(); ++i)
        if (shapeSize.y >= 0 ? rest_[i].y >= lowest - slack : rest_[i].y <= lowest + slack)
            coefficients_[i].maxDistance = 0;
}

void ClothSim::onEnable() {
    // Movement made while the cloth was disabled must not count as speed in the first step
    // afterwards.
    restartMotion();
    if (PhysicsWorld* w = findPhysicsWorld(*this)) w->addCloth(*this);
}

void ClothSim::onDisable() {
    if (world_) world_->removeCloth(*this);
}

ClothSim::~ClothSim() {
    // The destructor repeats the removal for a cloth that is destroyed while still bound to a
    // world.
    if (world_) world_->removeCloth(*this);
}

// The next step then takes the object's current pose as its previous one, with zero velocity, so
// nothing is carried or swung in that step.
void ClothSim::restartMotion() { motionKnown_ = false; }

// Rebuilds all particle data: welds vertices, averages normals, collects edges, then makes the
// constraints. The coefficients return to free, so pins have to be set after this call, as
// onCreate does. A broken mesh leaves the arrays empty, and step then returns at once.
void ClothSim::setMesh(const MeshData& mesh) {
    rest_.clear();
    normals_.clear();
    stretch_.clear();
    bend_.clear();
    vertexToParticle_.clear();
    mesh_ = mesh;
    if (!mesh.valid()) {
        mesh_ = MeshData{};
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
        // Particles are numbered in the order their positions first appear, which is the order
        // that coefficients and particlePositions use. Only equal coordinates merge; there is no
        // tolerance.
        auto [it, fresh] = seen.try_emplace({p.x, p.y, p.z}, uint32_t(rest_.size()));
        if (fresh) {
            rest_.push_back(p);
            normals_.push_back({});
        }
        normals_[it->second] += withNormals.normals[v];
        vertexToParticle_.push_back(it->second);
    }
    // Normals that cancel out, as those of opposite faces can, have no direction; up stands in so
    // that the limits and the collision push still have one.
    for (Vec3& n : normals_) n = n.sqrLength() > 1e-12f ? n.normalized() : Vec3::up();

    // Edges stretch; across each edge shared by two triangles, the far corners bend.
    std::unordered_map<uint64_t, std::vector<uint32_t>> edgeOpposites;
    // The map's iteration order is unspecified. This list keeps the edges in mesh order, so
    // constraints are created and solved in a repeatable order.
    std::vector<uint64_t> edgeOrder;
    // The smaller index goes in the upper half, so edge 5-2 and edge 2-5 share one key.
    auto edgeKey = [](uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; };
    for (const auto& sub : mesh.subMeshes) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            uint32_t t[3] = {vertexToParticle_[sub[i]], vertexToParticle_[sub[i + 1]], vertexToParticle_[sub[i + 2]]};
            // A triangle whose corners were welded together would add an edge from a particle to
            // itself.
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
        // Both sides of a two-sided mesh name the same far corners: count each once.
        auto& opp = edgeOpposites[key];
        std::sort(opp.begin(), opp.end());
        opp.erase(std::unique(opp.begin(), opp.end()), opp.end());
        // Bending is held as the distance between the two far corners. A border edge has one far
        // corner and gets no constraint; nor does an edge where three or more different corners
        // meet.
        if (opp.size() == 2) bend_.push_back({opp[0], opp[1], Vec3::distance(rest_[opp[0]], rest_[opp[1]])});
    }
    interleave(stretch_);
    interleave(bend_);
    coefficients_.assign(rest_.size(), ClothCoefficient{});
    resetParticles();
}

void ClothSim::interleave(std::vector<Constraint>& list) const {
    // Batches in which no two constraints share a particle, one after the other: each
    // constraint then follows others it does not wait on, and the processor overlaps
    // them. Greedy colouring; a particle remembers the batches it is in (up to 64).
    std::vector<uint64_t> used(rest_.size(), 0);
    std::vector<std::pair<int, size_t>> order(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        uint64_t taken = used[list[i].a] | used[list[i].b];
        // Takes the lowest batch that neither particle is in: taken bits 0111 give batch 3. When
        // all 64 are used, the constraint joins the last one; particles may then repeat within it,
        // which is allowed because project works through the list one by one.
        int batch = taken == ~uint64_t(0) ? 63 : std::countr_one(taken);
        used[list[i].a] |= uint64_t(1) << batch;
        used[list[i].b] |= uint64_t(1) << batch;
        order[i] = {batch, i};
    }
    // Stable, so constraints within a batch keep their mesh order.
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Constraint> sorted;
    sorted.reserve(list.size());
    for (const auto& [batch, i] : order) sorted.push_back(list[i]);
    list = std::move(sorted);
}

void ClothSim::setCoefficients(const std::vector<ClothCoefficient>& records) {
    if (records.size() != rest_.size()) {
        Log::error("cloth: \"" + object().path() + "\": " + std::to_string(records.size()) +
                   " coefficients given for " + std::to_string(rest_.size()) + " particles; refused");
        return;
    }
    // All records are checked before any is copied, so a refused array changes nothing.
    for (size_t i = 0; i < records.size(); ++i) {
        const ClothCoefficient& r = records[i];
        // Written as negations because NaN fails every comparison. Infinity passes and means no
        // limit.
        if (!(r.maxDistance >= 0) || !(r.collisionSphereDistance >= 0)) {
            Log::error("cloth: \"" + object().path() + "\": coefficient " + std::to_string(i) +
                       " has a negative or NaN distance; refused");
            return;
        }
    }
    coefficients_ = records;
}

void ClothSim::vertexPositions(std::vector<Vec3>& out) const {
    // Vertices that were welded receive the same particle position, which keeps seams and the two
    // sides closed.
    out.resize(vertexToParticle_.size());
    for (size_t v = 0; v < vertexToParticle_.size(); ++v) out[v] = positions_[vertexToParticle_[v]];
}

void ClothSim::resetParticles() {
    positions_ = rest_;
    // Equal current and previous positions mean zero speed.
    previous_ = rest_;
    restartMotion();
}

// Rebuilds the solids in world space from the colliders' present poses; called once per step,
// before the solver passes.
void ClothSim::gatherSolids() {
    solids_.clear();
    for (size_t k = 0; k < colliders.size(); ++k) {
        const Collider3D* c = colliders[k].get();
        const char* problem = nullptr;
        if (!c) {
            problem = "is missing";
        } else if (!c->isEnabledAndVisible()) {
            // A disabled or hidden collider is a normal state: it is skipped without a report.
            continue;
        } else if (auto* sphere = dynamic_cast<const SphereShape*>(c)) {
            Vec3 lo, hi;
            sphere->bounds(lo, hi);
            // The world box of a sphere is a cube around it, so its middle is the centre and half
            // its width the radius.
            Vec3 centre = (lo + hi) * 0.5f;
            solids_.push_back({centre, centre, (hi.x - lo.x) * 0.5f});
        } else if (auto* capsule = dynamic_cast<const CapsuleShape*>(c)) {
            // As in its bounds: the segment between the cap centres, widened by the radius.
            int axis = int(capsule->direction);
            // This must follow the same scale rules as CapsuleShape::bounds, or the cloth would
            // rest on a different surface than the collider reports.
            Vec3 s = c->transform().worldScale();
            float along = std::fabs(s[axis]);
            float across = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
            float r = std::fabs(capsule->radius) * across;
            float half = std::max(0.0f, std::fabs(capsule->height) * along * 0.5f - r);
            Vec3 dir;
            dir[axis] = 1;
            Vec3 d = c->transform().rotation() * dir * half;
            Vec3 centre = c->transform().transformPoint(capsule->center);
            solids_.push_back({centre - d, centre + d, r});
        } else {
            problem = "is neither a sphere nor a capsule; the cloth passes through it";
        }
        // One line for the cloth, however many entries and steps go wrong.
        if (problem && !collidersReported_) {
            collidersReported_ = true;
            fieldError("colliders", "entry " + std::to_string(k) + " " + problem);
        }
    }
}

// Moves each free particle that lies inside a solid to its surface. With `local` set, the solids
// must already be in the cloth's space and the two matrices are not used.
void ClothSim::collide(const Mat4& frame, const Mat4& toLocal, bool local) {
    // Out along the way a particle came in; from the very axis, along its normal.
    auto pushOut = [this](Vec3 p, Vec3 normal, bool& pushed) {
        for (const Solid& s : solids_) {
            Vec3 q = closestOnSegment(p, s.a, s.b);
            Vec3 d = p - q;
            float len2 = d.sqrLength();
            // Squared lengths spare the root for particles outside. One at 0.25 from the axis of a
            // solid of radius 1 goes on and is set at distance 1.
            if (len2 >= s.r * s.r) continue;
            float len = std::sqrt(len2);
            Vec3 out = len > 1e-6f ? d / len : normal;
            if (out.sqrLength() < 1e-12f) out = Vec3::up();
            // A normal carried through the object's frame picks up its scale, so the direction is
            // normalised before the radius is applied.
            p = q + out.normalized() * s.r;
            pushed = true;
        }
        return p;
    };
    for (size_t i = 0; i < positions_.size(); ++i) {
        // Pinned particles keep their place even inside a collider.
        if (invMass_[i] == 0) continue;
        bool pushed = false;
        if (local) {
            positions_[i] = pushOut(positions_[i], normals_[i], pushed);
        } else {
            Vec3 p = pushOut(frame.transformPoint(positions_[i]), frame.transformVector(normals_[i]), pushed);
            // Written back only after a push, so untouched particles gather no rounding from the
            // trip to world space and back.
            if (pushed) positions_[i] = toLocal.transformPoint(p);
        }
    }
}

// Advances the cloth in a fixed order: carry by the object's motion, free movement, solver passes,
// NaN repair, then storing the pose for the next step.
void ClothSim::step(float dt, Vec3 gravity) {
    // The negated test also stops a NaN dt; the velocity below divides by dt.
    if (rest_.empty() || !(dt > 0)) return;
    const SceneTransform& t = transform();
    const Mat4& frame = t.localToWorld();
    Vec3 origin = t.position();
    Quat turn = t.rotation();
    Vec3 scale = t.worldScale();
    // Returning before the stored pose is touched lets the next valid step measure from the last
    // valid one.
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
        // Gives the local place at which a particle would have stayed still in the world. If the
        // object moves 1 along X at scale 1, this is a shift of -1, and a velocity scale of 0.5
        // applies -0.5.
        Mat4 carry = frame.inverse() * lastFrame_;
        const float maxCarry = kMaxSpeed * dt;
        for (size_t i = 0; i < n; ++i) {
            if (pinned(i)) continue;
            // Both the particle and its last place move, so its speed stays; a teleport of
            // the object carries it no farther than a step at full speed.
            Vec3 d = (carry.transformPoint(positions_[i]) - positions_[i]) * trail;
            if (float len2 = d.sqrLength(); len2 > maxCarry * maxCarry) d = d * (maxCarry / std::sqrt(len2));
            positions_[i] += d;
            previous_[i] += d;
        }
    }

    // For directions only: undoes rotation and scale but not position.
    auto toLocal = [&](Vec3 a) {
        Vec3 l = turn.inverse() * a;
        return Vec3{safeDiv(l.x, scale.x), safeDiv(l.y, scale.y), safeDiv(l.z, scale.z)};
    };
    // The cloth's space moves with the object, so the object's acceleration appears in it
    // reversed: a start to the right swings the cloth to the left.
    Vec3 steady = externalAcceleration - acceleration * clamp01(worldAccelerationScale);
    if (useGravity && gravity.isFinite()) steady += gravity;
    Vec3 steadyLocal = toLocal(steady);
    // With no random acceleration the generator is not advanced.
    bool gusts = !(randomAcceleration == Vec3{}) && randomAcceleration.isFinite();
    auto random = [this] {
        // xorshift64*: the same sequence on every run.
        random_ ^= random_ >> 12;
        random_ ^= random_ << 25;
        random_ ^= random_ >> 27;
        uint64_t r = random_ * 0x2545f4914f6cdd1dull;
        // The top 24 bits fit a float exactly: 0 gives -1, 2^23 gives 0, and 1 itself is not
        // reached.
        return float(r >> 40) / float(1u << 23) - 1.0f; // -1..1
    };
    // One gust for the whole cloth in a step: drawn for each particle apart, the
    // pushes tear neighbours away from each other and the cloth crumples into
    // jagged folds that its constraints cannot smooth out again.
    if (gusts)
        steadyLocal += toLocal(
            {random() * randomAcceleration.x, random() * randomAcceleration.y, random() * randomAcceleration.z});
    float keep = 1 - clamp01(damping);
    const float maxMove = kMaxSpeed * dt;
    for (size_t i = 0; i < n; ++i) {
        if (pinned(i)) {
            // Setting both places leaves no speed behind, so a particle that is unpinned later
            // starts at rest.
            positions_[i] = previous_[i] = rest_[i];
            continue;
        }
        Vec3 x = positions_[i];
        // The last displacement, less damping, plus acceleration × dt². From rest under 9.81 with
        // dt 0.02 that is 0.0039 units. Constraint corrections change only the current position,
        // so they become part of the speed in the next step.
        Vec3 move = (x - previous_[i]) * keep + steadyLocal * (dt * dt);
        // A jolt of the object (a teleport, a spike of acceleration) cannot fling the cloth away.
        if (float len2 = move.sqrLength(); !(len2 <= maxMove * maxMove))
            move = len2 > 0 && isFinite(len2) ? move * (maxMove / std::sqrt(len2)) : Vec3{};
        previous_[i] = x;
        positions_[i] = x + move;
    }

    gatherSolids();
    const Mat4 inverse = solids_.empty() ? Mat4{} : frame.inverse();
    // With an even scale the colliders are carried into the cloth's space once, not every particle out of it.
    const float sx = std::fabs(scale.x);
    // Only an even scale keeps a round solid round in local space. With an uneven one it would
    // become an ellipsoid, so collide takes the particles to world space instead. The lower bound
    // on sx protects the division of the radius.
    const bool localSolids = sx > 1e-6f && std::fabs(std::fabs(scale.y) - sx) <= 1e-5f * sx &&
                             std::fabs(std::fabs(scale.z) - sx) <= 1e-5f * sx;
    if (localSolids)
        for (Solid& s : solids_) {
            s.a = inverse.transformPoint(s.a);
            s.b = inverse.transformPoint(s.b);
            s.r /= sx;
        }
    int iterations = std::clamp(solverIterations, 1, 16);
    // Spreads the stiffness over the passes so that the total hardly depends on their number: 0.75
    // in 2 passes gives 0.5 each, which leaves 0.5 × 0.5 = 0.25 of the error.
    auto perPass = [iterations](float k) { return 1 - std::pow(1 - clamp01(k), 1.0f / float(iterations)); };
    float ks = perPass(stretchingStiffness), kb = perPass(bendingStiffness);
    // Pinned particles weigh nothing to the constraints: they keep to their place.
    invMass_.resize(n);
    // Stays false when each distance is infinite, and the limit work is then skipped. A pin sets
    // it too, since 0 is finite.
    bool limits = false;
    for (size_t i = 0; i < n; ++i) {
        const ClothCoefficient& co = coefficients_[i];
        invMass_[i] = co.maxDistance == 0 ? 0.0f : 1.0f;
        limits = limits || isFinite(co.maxDistance) || isFinite(co.collisionSphereDistance);
    }
    // These raw pointers hold through the passes because neither array is resized there; collide
    // writes to the same storage.
    Vec3* const x = positions_.data();
    const float* const w = invMass_.data();
    auto project = [x, w](const std::vector<Constraint>& list, float k) {
        for (const Constraint& c : list) {
            const float wa = w[c.a], wb = w[c.b], sum = wa + wb;
            // Two pinned ends cannot move, and the sum is a divisor below.
            if (sum == 0) continue;
            Vec3& a = x[c.a];
            Vec3& b = x[c.b];
            const Vec3 d = b - a;
            const float len2 = d.sqrLength();
            // Ends at the same place give no direction to push along.
            if (len2 < 1e-18f) continue;
            const float len = std::sqrt(len2);
            // Length 1.5, rest 1, both ends free and k = 1: the factor is 0.5 / (1.5 × 2), so each
            // end moves 0.25. With one end pinned, the free one moves the full 0.5.
            const Vec3 corr = d * ((len - c.rest) / (len * sum) * k);
            a += corr * wa;
            b -= corr * wb;
        }
    };
    // Order decides priority: limits follow the constraints, and the collider push comes last, so
    // it may take a particle beyond its maxDistance.
    for (int pass = 0; pass < iterations; ++pass) {
        if (ks > 0) project(stretch_, ks);
        if (kb > 0) project(bend_, kb);
        for (size_t i = 0; i < n; ++i) {
            if (w[i] == 0) {
                x[i] = rest_[i];
                continue;
            }
            if (!limits) continue;
            const ClothCoefficient& co = coefficients_[i];
            Vec3 off = x[i] - rest_[i];
            if (isFinite(co.maxDistance) && off.sqrLength() > co.maxDistance * co.maxDistance)
                off = off * (co.maxDistance / off.length());
            // Distance behind the plane through the rest place. At 0.3 behind with a limit of 0.1,
            // the particle moves 0.2 along the normal; sideways movement is untouched.
            float behind = -Vec3::dot(off, normals_[i]);
            if (isFinite(co.collisionSphereDistance) && behind > co.collisionSphereDistance)
                off += normals_[i] * (behind - co.collisionSphereDistance);
            x[i] = rest_[i] + off;
        }
        if (!solids_.empty()) collide(frame, inverse, localSolids);
    }
    // Whatever went wrong numerically, a particle never keeps a NaN: it goes back to its place.
    for (size_t i = 0; i < n; ++i)
        if (!positions_[i].isFinite()) positions_[i] = previous_[i] = rest_[i];
    lastFrame_ = frame;
    lastPosition_ = origin;
    // Kept so that the next step can derive the object's acceleration from the change in velocity.
    lastVelocity_ = velocity;
}

} // namespace sb
