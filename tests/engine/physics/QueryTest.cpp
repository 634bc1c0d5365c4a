/*
 * Checks what the physics world answers to raycasts, sphere overlaps and explosions, and how
 * colliders behave when their mesh or transform changes. Tests build small scenes in code and
 * compare the results with numbers that follow from the geometry. Several query without running a
 * step first, so the world has to take in new, moved or rebuilt colliders at the time of the
 * query. The mesh tests swap the mesh under resting bodies, and a table of shapes at the end
 * checks world bounds against each object's transform.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/physics/CapsuleShape.h"
#include "engine/physics/MeshShape.h"

#include <algorithm>

namespace sb::phystest {
namespace {

using QueryTest = PhysicsTest;

// A flat square of side `size` at height `y`, facing up.
MeshData flatSquare(float y, float size) {
    float h = size * 0.5f;
    MeshData m;
    m.positions = {{-h, y, -h}, {-h, y, h}, {h, y, h}, {h, y, -h}};
    // In both triangles the cross product of the first two edges points to +y, which is what makes
    // the square face up. Swapping two indices would turn that triangle over.
    m.subMeshes = {{0, 1, 2, 0, 2, 3}};
    return m;
}

TEST_F(QueryTest, RaycastFindsTheFirstHitAndAllHitsNearestFirst) {
    SceneObject* near = box("Near", {0, 0, 5}, {1, 1, 1}, false);
    SceneObject* mid = box("Mid", {0, 0, 10}, {1, 1, 1}, false);
    SceneObject* far = box("Far", {0, 0, 15}, {1, 1, 1}, false);
    mid->layer = 3;
    RaycastHit hit;
    // The direction has length 2, yet the distance is expected in world units: the near face of a
    // unit box centred at z = 5 is at 4.5. The ray is cast before any step has run.
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider, near->getComponent<Collider3D>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);

    auto all = world.raycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->object().name, "Near");
    EXPECT_EQ(all[1].collider->object().name, "Mid");
    EXPECT_EQ(all[2].collider->object().name, "Far");
    // The far box is centred at z = 15, so its near face is at 14.5.
    EXPECT_NEAR(all[2].distance, 14.5f, 1e-3f);

    // A layer mask skips layer 3; a short ray stops before the far box.
    auto masked = world.raycastAll({0, 0, 0}, {0, 0, 1}, kUnlimited, kAllLayers & ~layerBit(3));
    ASSERT_EQ(masked.size(), 2u);
    EXPECT_EQ(masked[1].collider->object().name, "Far");
    // The near faces are at 4.5, 9.5 and 14.5, so a reach of 12 takes in the first two.
    EXPECT_EQ(world.raycastAll({0, 0, 0}, {0, 0, 1}, 12).size(), 2u);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, -1}, hit));
    // A direction of zero length counts as a miss.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, hit));
    (void)far;
}

TEST_F(QueryTest, TriggersAreSeenUnlessTheQueryIgnoresThem) {
    SceneObject* zone = box("Zone", {0, 0, 3}, {2, 2, 2}, false);
    zone->getComponent<BoxShape>()->isTrigger = true;
    box("Wall", {0, 0, 8}, {4, 4, 1}, false);
    RaycastHit hit;
    // The zone's near face at z = 2 comes before the wall's at 7.5, so the trigger is the first
    // hit until the query ignores triggers.
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->object().name, "Zone");
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit, kUnlimited, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->object().name, "Wall");
    // The sphere spans z from 2.5 to 3.5, wholly inside the zone and clear of the wall, so the
    // zone is the one collider it can find.
    EXPECT_EQ(world.overlapSphere({0, 0, 3}, 0.5f).size(), 1u);
    EXPECT_TRUE(world.overlapSphere({0, 0, 3}, 0.5f, kAllLayers, QueryTriggers::Ignore).empty());
}

// The body's object has no shape; both shapes sit on children and belong to the parent's body. The
// hit must still name the child that was struck, not the object with the body.
TEST_F(QueryTest, RaycastHitsTheRightChildOfABodyAndSeesMovesOfThisFrame) {
    engine.physics().gravity = {};
    SceneObject* body = scene->createObject("Body");
    body->addComponent<RigidBody3D>();
    SceneObject* left = scene->createObject("Left", &body->transform());
    left->transform().setLocalPosition({-2, 0, 0});
    left->addComponent<BoxShape>();
    SceneObject* right = scene->createObject("Right", &body->transform());
    right->transform().setLocalPosition({2, 0, 0});
    right->addComponent<SphereShape>();
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({2, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->object().name, "Right");
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    ASSERT_TRUE(world.raycast({-2, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->object().name, "Left");

    // Moved by gameplay and queried in the same frame, before any step.
    body->transform().setPosition({0, 0, 5});
    // The children move with their parent, so the place where the right one was must now be empty
    // and the same ray shifted to z = 5 must hit it.
    EXPECT_FALSE(world.raycast({2, 10, 0}, {0, -1, 0}, hit));
    ASSERT_TRUE(world.raycast({2, 10, 5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->object().name, "Right");
}

TEST_F(QueryTest, OverlapSphereListsCollidersInRangeInCreationOrder) {
    box("A", {0, 0, 0}, {1, 1, 1}, false);
    ball("B", {2, 0, 0}, 0.5f, true);
    box("C", {6, 0, 0}, {1, 1, 1}, false);
    // The centre is 2.2 from the origin but the surface starts at 1.7, so a sphere of radius 2
    // touches it. Range is judged by the shape, not by its centre.
    SceneObject* d = ball("D", {0, 2.2f, 0}, 0.5f, false);
    d->layer = 7;
    auto names = [](const std::vector<Collider3D*>& cs) {
        std::vector<std::string> out;
        for (Collider3D* c : cs) out.push_back(c->object().name);
        return out;
    };
    // B's surface begins at 1.5 and D's at 1.7, both within 2; C's nearest face is at 5.5.
    EXPECT_EQ(names(world.overlapSphere({0, 0, 0}, 2)), (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(names(world.overlapSphere({0, 0, 0}, 2, ~layerBit(7))), (std::vector<std::string>{"A", "B"}));
    // This sphere lies entirely inside the box without touching a face, and still counts as
    // overlapping.
    EXPECT_EQ(names(world.overlapSphere({0, 0, 0}, 0.1f)), (std::vector<std::string>{"A"}));
    EXPECT_EQ(names(world.overlapSphere({6, 0, 0}, 0.2f)), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(world.overlapSphere({20, 0, 0}, 1).empty());
}

TEST_F(QueryTest, ExplosionPushesBodiesAwayWithLinearFallOffAndSkipsBorrowedColliders) {
    engine.physics().gravity = {};
    struct Placed {
        const char* name;
        Vec3 at;
    } placed[] = {{"One", {1, 0, 0}}, {"Two", {0, 0, -2}}, {"Three", {0, 3, 0}}, {"Outside", {5, 0, 0}}};
    for (auto& p : placed) ball(p.name, p.at, 0.25f);
    // A collider whose body is on its parent: in range itself, but with no body of its own.
    SceneObject* parent = scene->createObject("Parent");
    parent->transform().setPosition({-6, 0, 0});
    auto* parentBody = parent->addComponent<RigidBody3D>();
    // The arm ends up at x = -6 + 5 = -1, well inside the blast, while its parent's body at x = -6
    // is beyond the radius of 4.
    SceneObject* arm = scene->createObject("Arm", &parent->transform());
    arm->transform().setLocalPosition({5, 0, 0});
    arm->addComponent<SphereShape>()->radius = 0.25f;
    steps(1);

    const float radius = 4, strength = 8;
    auto pushed = world.explode(strength, {0, 0, 0}, radius, 0, Push::Impulse);
    // One, Two and Three; neither the body outside the radius nor the parent of the arm is among
    // them.
    ASSERT_EQ(pushed.size(), 3u);
    for (auto& p : placed) {
        auto* rb = scene->find(p.name)->getComponent<RigidBody3D>();
        float d = p.at.length();
        if (d > radius) {
            EXPECT_EQ(rb->velocity(), Vec3{}) << p.name;
            continue;
        }
        Vec3 v = rb->velocity();
        // The push falls from full strength at the centre to nothing at the radius: 8 * (1 - 1/4)
        // = 6 for One, 4 for Two at distance 2 and 2 for Three at distance 3.
        EXPECT_NEAR(v.length(), strength * (1 - d / radius), 1e-4f) << p.name;
        EXPECT_GT(Vec3::dot(v.normalized(), p.at.normalized()), 0.999f) << p.name;
    }
    EXPECT_EQ(parentBody->velocity(), Vec3{});

    // As a force it acts over the next step; a body beyond the radius is left alone.
    auto* one = scene->find("One")->getComponent<RigidBody3D>();
    auto* outside = scene->find("Outside")->getComponent<RigidBody3D>();
    // Clears the speed left by the impulse. No step has run since, so One is still at distance 1
    // from the centre.
    one->setVelocity({});
    one->addExplosionForce(strength, {0, 0, 0}, radius, 0, Push::Force);
    outside->addExplosionForce(strength, {0, 0, 0}, radius, 0, Push::Force);
    steps(1);
    // A force of 6 over one step of 0.02 s gives a speed of 0.12, where the same push as an
    // impulse gave 6 at once.
    EXPECT_NEAR(one->velocity().x, strength * (1 - 1 / radius) * kStep, 1e-4f);
    EXPECT_EQ(outside->velocity(), Vec3{});
}

TEST_F(QueryTest, MeshColliderReplacedAtRunTime) {
    SceneObject* floor = scene->createObject("MeshFloor");
    auto* mesh = floor->addComponent<MeshShape>();
    mesh->setMesh(flatSquare(0, 20));
    SceneObject* b = ball("Ball", {0, 2, 0});
    seconds(2);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);

    // The floor drops by 3 units under a ball that has come to rest, so the swap also has to set
    // the ball falling again.
    mesh->setMesh(flatSquare(-3, 20));
    RaycastHit hit;
    // Cast at x = z = 5, away from the ball at the origin, so that the ray meets the floor. No
    // step runs between the swap and the query.
    ASSERT_TRUE(world.raycast({5, 10, 5}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -3, 1e-3f);
    seconds(2);
    EXPECT_NEAR(b->transform().position().y, -2.5f, 0.05f);

    // A broken mesh leaves the collider without a shape: nothing holds the ball.
    MeshData broken = flatSquare(0, 20);
    // The square has four vertices, so index 99 points at none of them, and a seventh index no
    // longer makes whole triangles.
    broken.subMeshes[0].push_back(99);
    mesh->setMesh(broken);
    EXPECT_EQ(log.count(LogLevel::Error, "MeshFloor"), 1);
    seconds(1);
    // The ball last rested at -2.5, so passing -4 shows that neither the old floor nor the broken
    // one holds it.
    EXPECT_LT(b->transform().position().y, -4);
}

// Flat quads at y = 0 side by side along X from `x0`, each `width` wide and 20
// deep; `diagonal` picks which way each is split into triangles.
MeshData flatStrip(float x0, float width, int quads, bool diagonal) {
    // Each quad brings four vertices of its own, so neighbours share an edge in space but no
    // indices. For x0 = -10, width 10 and two quads, the quads cover x from -10 to 0 and from 0 to
    // 10, with base 0 and then 4.
    MeshData m;
    std::vector<uint32_t> idx;
    for (int q = 0; q < quads; ++q) {
        const float a = x0 + width * float(q), b = a + width;
        // Taken before the insert, so that it is the index of this quad's first vertex.
        const uint32_t base = uint32_t(m.positions.size());
        m.positions.insert(m.positions.end(), {{a, 0, -10}, {a, 0, 10}, {b, 0, 10}, {b, 0, -10}});
        // One choice splits the quad along base to base + 2, the other along base + 1 to base + 3.
        // Both keep the triangles facing up.
        if (diagonal) idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else idx.insert(idx.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
    }
    m.subMeshes = {idx};
    return m;
}

// A ground whose mesh is made again at every step (a hole cutter's): what stands
// on a part of it that stays keeps standing, upright and in place, however the
// new mesh splits it into triangles; what stood on a part that went falls.
TEST_F(QueryTest, AStaticMeshMadeAgainEveryStepKeepsWhatStandsOnWhatStays) {
    SceneObject* floor = scene->createObject("MeshFloor");
    auto* mesh = floor->addComponent<MeshShape>();
    mesh->setMesh(flatStrip(-10, 10, 2, true));
    // A tall, thin box that tips easily. It stands at the middle of the left quad, where both
    // diagonals cross, so the triangle edges under it change each time the split does.
    SceneObject* post = box("Post", {-5, 1.25f, 0}, {0.3f, 2.5f, 0.3f});
    SceneObject* crate = box("Crate", {5, 0.5f, 0});
    seconds(4);
    const Vec3 postAt = post->transform().position();
    ASSERT_NEAR(postAt.y, 1.25f, 0.05f);
    // The loop below looks for the post waking up, which says nothing unless it is asleep at the
    // start.
    ASSERT_TRUE(post->getComponent<RigidBody3D>()->isSleeping()) << "at rest long enough to sleep";
    bool woke = false;
    // Ten seconds of steps, with the diagonal flipped at each one.
    for (int i = 0; i < 500; ++i) {
        mesh->setMesh(flatStrip(-10, 10, 2, i % 2 == 0));
        steps(1);
        // Once true it stays true, so waking in a single step is enough to fail the check after
        // the loop.
        woke = woke || !post->getComponent<RigidBody3D>()->isSleeping();
    }
    EXPECT_FALSE(woke) << "nothing changed under the post: it sleeps on";
    const Vec3 up = post->transform().rotation() * Vec3{0, 1, 0};
    // The y part of the turned up vector is the cosine of the tilt, so this allows less than one
    // degree.
    EXPECT_GT(up.y, std::cos(1 * kDegToRad)) << "the post tipped";
    EXPECT_LT(Vec3::distance(post->transform().position(), postAt), 0.001f) << "the post slid";
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);

    // The right half is cut away: the crate on it falls, the post stays.
    for (int i = 0; i < 100; ++i) {
        // One quad instead of two: the floor now ends at x = 0, which leaves the crate at x = 5
        // over nothing and the post at x = -5 on the part that remains.
        mesh->setMesh(flatStrip(-10, 10, 1, i % 2 == 0));
        steps(1);
    }
    EXPECT_LT(crate->transform().position().y, -3);
    EXPECT_LT(Vec3::distance(post->transform().position(), postAt), 0.02f);
}

TEST_F(QueryTest, ConvexMeshOnABodyCollidesAsItsHull) {
    ground();
    SceneObject* rock = scene->createObject("Rock");
    rock->transform().setPosition({0, 3, 0});
    rock->addComponent<RigidBody3D>();
    auto* mesh = rock->addComponent<MeshShape>();
    mesh->convex = true;
    MeshData cube;
    // The low three bits of i choose the sign on x, y and z, which gives the eight corners of a
    // unit cube. For i = 5 the corner is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        cube.positions.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    // The triangles cover just the face at z = -0.5, and corners 4 to 7 belong to none. The rock
    // is expected to rest like a full cube, with its centre half a unit above the ground.
    cube.subMeshes = {{0, 1, 2, 1, 3, 2}};
    mesh->setMesh(cube);
    seconds(3);
    EXPECT_NEAR(rock->transform().position().y, 0.5f, 0.05f);
}

// One shape with its placement and the world bounds expected of it. The function adds the collider
// to an object that is already placed, and returns it; angles are in degrees.
struct BoundsCase {
    const char* name;
    std::function<Collider3D*(SceneObject*)> make;
    Vec3 position, euler, scale;
    Vec3 min, max;
};

class BoundsTest : public PhysicsTest, public ::testing::WithParamInterface<BoundsCase> {};

// No step runs here, so the bounds have to come from the transform as it stands and not from a
// simulated body.
TEST_P(BoundsTest, WorldBoundsFollowTheTransform) {
    const BoundsCase& c = GetParam();
    SceneObject* o = scene->createObject(c.name);
    o->transform().setPosition(c.position);
    o->transform().setEulerAngles(c.euler);
    o->transform().setLocalScale(c.scale);
    Collider3D* col = c.make(o);
    Vec3 lo, hi;
    col->bounds(lo, hi);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(lo[axis], c.min[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(hi[axis], c.max[axis], 1e-4f) << "axis " << axis;
    }
    Vec3 centre = col->boundsCenter();
    EXPECT_NEAR(centre.x, (c.min.x + c.max.x) * 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, (c.min.y + c.max.y) * 0.5f, 1e-4f);
}

// The last argument names each test after its case, so case names must be unique and hold only
// characters that googletest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Shapes, BoundsTest,
                         ::testing::Values(BoundsCase{"ScaledBox",
                                                      [](SceneObject* o) {
                                                          auto* b = o->addComponent<BoxShape>();
                                                          // Scaling doubles the width to 2, so x runs from 0
                                                          // to 2 around the object's x = 1. The shape's own
                                                          // centre lifts the 2 unit height to the range 0 to
                                                          // 2.
                                                          b->size = {1, 2, 1};
                                                          b->center = {0, 1, 0};
                                                          return b;
                                                      },
                                                      {1, 0, 0},
                                                      {0, 0, 0},
                                                      {2, 1, 1},
                                                      {0, 0, -0.5f},
                                                      {2, 2, 0.5f}},
                                           BoundsCase{"TurnedBox",
                                                      [](SceneObject* o) {
                                                          auto* b = o->addComponent<BoxShape>();
                                                          // A quarter turn about z swaps the sides: the 2 unit
                                                          // length now lies along y, from -1 to 1, and x
                                                          // shrinks to half a unit each way.
                                                          b->size = {2, 1, 1};
                                                          return b;
                                                      },
                                                      {0, 0, 0},
                                                      {0, 0, 90},
                                                      {1, 1, 1},
                                                      {-0.5f, -1, -0.5f},
                                                      {0.5f, 1, 0.5f}},
                                           BoundsCase{"Sphere",
                                                      [](SceneObject* o) {
                                                          auto* s = o->addComponent<SphereShape>();
                                                          // A sphere stays round under uneven scale and takes
                                                          // the largest factor: 1 * 3 gives radius 3, so y
                                                          // runs from 2 to 8 around the centre at 5. The
                                                          // rotation makes no difference.
                                                          s->radius = 1;
                                                          return s;
                                                      },
                                                      {0, 5, 0},
                                                      {30, 40, 0},
                                                      {1, 3, 1},
                                                      {-3, 2, -3},
                                                      {3, 8, 3}},
                                           BoundsCase{"LyingCapsule",
                                                      [](SceneObject* o) {
                                                          auto* c = o->addComponent<CapsuleShape>();
                                                          c->radius = 0.5f;
                                                          // The height includes the round ends, so the capsule
                                                          // reaches 1.5 each way along its axis. Turning it 90
                                                          // degrees about x lays that axis along z.
                                                          c->height = 3;
                                                          return c;
                                                      },
                                                      {0, 0, 0},
                                                      {90, 0, 0},
                                                      {1, 1, 1},
                                                      {-0.5f, -0.5f, -1.5f},
                                                      {0.5f, 0.5f, 1.5f}},
                                           BoundsCase{"Mesh",
                                                      [](SceneObject* o) {
                                                          auto* m = o->addComponent<MeshShape>();
                                                          // The square lies at y = 1 and the scale of 2 lifts
                                                          // it to y = 2. It has no thickness, so the lowest
                                                          // and highest y are equal.
                                                          m->setMesh(flatSquare(1, 4));
                                                          return m;
                                                      },
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 2, 1},
                                                      {-2, 2, -2},
                                                      {2, 2, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sb::phystest
