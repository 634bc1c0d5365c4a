// A cloth made from a triangle mesh: one particle per distinct vertex position,
// held together by stretch constraints along the edges and bend constraints
// across neighbouring triangles, stepped with the physics (position-based, in
// the cloth object's local space).
//
// Each particle has a coefficient record: how far it may stray from its place on
// the mesh (0 pins it there; the mesh moves with the object), and how far it may
// go behind that place against the mesh normal. The cloth hands out a copy of the
// records and takes a whole array back; a change takes effect only then.
//
// Its mesh is given from code (setMesh) or made at creation from the shape
// fields: a sheet in the local X-Y plane or an open tube about the local Y axis,
// both from y = 0 up to their height, drawn from both sides. The free particles
// stay out of the sphere and capsule colliders it is given (a cloth over a body,
// hair over a head).
//
// It is stepped by the PhysicsWorld after the rigid bodies, only while enabled;
// without a world it stays as it is. Whatever the settings, a step never moves a
// particle faster than kMaxSpeed and never leaves a NaN behind.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/draw/MeshData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sb {

class PhysicsWorld;
class Collider3D;

enum class ClothShape : uint8_t { None, Sheet, Tube };
inline constexpr std::array<const char*, 3> kClothShapeNames{"None", "Sheet", "Tube"};
inline const std::array<const char*, 3>& enumNames(ClothShape) { return kClothShapeNames; }

struct ClothCoefficient {
    float maxDistance = INFINITY;             // from the particle's place on the mesh; 0 pins it
    float collisionSphereDistance = INFINITY; // how far it may go behind that place (against the normal)
    bool operator==(const ClothCoefficient&) const = default;
};

// Scene data: [maxDistance, collisionSphereDistance].
template <>
struct FieldCodec<ClothCoefficient> {
    static constexpr const char* name = "cloth coefficient";
    static void read(ClothCoefficient& v, const nlohmann::json& j, LoadContext& c);
};

// The mesh of a generated cloth (see the shape fields of ClothSim); empty for None.
MeshData makeClothMesh(ClothShape shape, Vec3 size, int columns, int rows);

class ClothSim : public Behaviour {
public:
    // Scene data, in registration order.
    float stretchingStiffness = 1;          // 0..1, how hard the edges keep their length
    float bendingStiffness = 0;             // 0..1, how hard neighbouring triangles keep their angle
    float worldVelocityScale = 0.5f;        // 0..1, how much the object's own motion makes the cloth trail
    float worldAccelerationScale = 1;       // 0..1, how much the object's acceleration swings the cloth
    Vec3 randomAcceleration;                // world units/s², a random gust per step on the whole cloth (wind-like)
    Vec3 externalAcceleration;              // world units/s², e.g. a steady wind
    bool useGravity = true;                 // the world's gravity acts on the free particles
    float damping = 0;                      // 0..1, share of the particle speed lost per step
    int solverIterations = 4;               // constraint passes per step, 1..16
    ClothShape shape = ClothShape::None;    // mesh made at creation from the fields below; None: setMesh from code
    Vec3 shapeSize{1, 1, 1};                // Sheet: width x, height y; Tube: bottom radius x, height y, top radius z
    int columns = 10;                       // particles across (around, for a tube), 2..256
    int rows = 10;                          // particles from y = 0 up to the height, 2..256
    int pinnedRows = 0;                     // rows counted from the top that start pinned
    std::vector<Ref<Collider3D>> colliders; // sphere and capsule colliders the free particles stay out of

    // Fastest a particle may move, local units per second.
    static constexpr float kMaxSpeed = 40;

    void onCreate() override;

    void onEnable() override;
    void onDisable() override;
    ~ClothSim() override;

    // Builds the particles from `mesh` (its positions in this object's space); every
    // particle starts free at its place on the mesh. An invalid mesh logs one error
    // line and leaves the cloth empty.
    void setMesh(const MeshData& mesh);
    int particleCount() const { return int(rest_.size()); }
    // The mesh given to setMesh (or made from the shape fields), for drawing.
    const MeshData& mesh() const { return mesh_; }

    // A copy of the coefficients, one per particle, in particle order.
    std::vector<ClothCoefficient> coefficients() const { return coefficients_; }
    // The same copy into `out`, reusing its storage.
    void coefficients(std::vector<ClothCoefficient>& out) const { out = coefficients_; }
    // Takes the whole array back. A wrong length or a negative or NaN distance is
    // refused with one error line; the cloth keeps its records.
    void setCoefficients(const std::vector<ClothCoefficient>& records);

    // Current particle positions in the object's local space, in particle order.
    const std::vector<Vec3>& particlePositions() const { return positions_; }
    // Particle positions per vertex of the mesh given to setMesh (for drawing).
    void vertexPositions(std::vector<Vec3>& out) const;
    // Puts every particle back at its place on the mesh, at rest.
    void resetParticles();

    // --- engine side ----------------------------------------------------------------
    // One step of `dt` seconds under `gravity` (world), called by the PhysicsWorld.
    void step(float dt, Vec3 gravity);
    void bindPhysics(PhysicsWorld* w) { world_ = w; }

private:
    struct Constraint {
        uint32_t a, b;
        float rest;
    };
    // A collider in world space: the segment a..b widened by r (a sphere when a == b).
    struct Solid {
        Vec3 a, b;
        float r;
    };
    void restartMotion();
    void interleave(std::vector<Constraint>& list) const;
    void gatherSolids();
    // Pushes the free particles out of the solids, given in world space or (local) in the cloth's.
    void collide(const Mat4& frame, const Mat4& toLocal, bool local);

    PhysicsWorld* world_ = nullptr;
    std::vector<Vec3> rest_;      // place on the mesh, local
    std::vector<Vec3> normals_;   // mesh normal per particle, local
    std::vector<Vec3> positions_; // current, local
    std::vector<Vec3> previous_;  // last step, local
    std::vector<ClothCoefficient> coefficients_;
    std::vector<Constraint> stretch_;
    std::vector<Constraint> bend_;
    std::vector<uint32_t> vertexToParticle_;
    MeshData mesh_;
    std::vector<Solid> solids_;
    std::vector<float> invMass_; // per particle, this step: 0 pinned, 1 free
    bool collidersReported_ = false;
    // The object's pose at the previous step, for its own motion.
    Mat4 lastFrame_;
    Vec3 lastPosition_, lastVelocity_;
    bool motionKnown_ = false;
    uint64_t random_ = 0x9e3779b97f4a7c15ull;
};

} // namespace sb
