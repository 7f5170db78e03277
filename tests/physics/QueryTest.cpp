/*
 * Casts rays at small scenes to check which collider comes back for a given layer mask and length,
 * what a hit reports, and that an ignored layer pair stops colliding. The ray tests query straight
 * after building their objects, without a step, so they also rely on new colliders being visible
 * to queries at once. The layer test needs steps, since it judges by where falling boxes end up.
 */
#include "PhysicsFixture.h"

using namespace engine;

namespace {
GameObject* Wall(float z, int layer, const char* name) {
  auto* o = GameObject::Create(name);
  o->layer = layer;
  o->transform()->SetPosition({0, 0, z});
  // The wall is 1 deep, so its front face lies half a unit before z: at z = 5 it starts at 4.5,
  // which a ray of length 4 misses and one of 4.6 reaches.
  o->AddComponent<BoxCollider>()->size = {4, 4, 1};
  return o;
}
}  // namespace

// Walls at z = 5 (layer 0), 10 (layer 2, "ignore ray casts") and 15 (layer 5), a ray along +Z.
TEST_F(PhysicsTest, RayHonoursLayerMasksAndLength) {
  Wall(5, 0, "Near");
  Wall(10, 2, "Ignored");
  Wall(15, 5, "Far");
  struct Case {
    Vector3 origin;
    int mask;
    float length;
    const char* expected;  // null: no hit
  } cases[] = {
      {{0, 0, 0}, Physics::kDefaultRaycastLayers, Physics::kInfinity, "Near"},
      {{0, 0, 7}, Physics::kDefaultRaycastLayers, Physics::kInfinity, "Far"},  // skips layer 2
      {{0, 0, 7}, Physics::kAllLayers, Physics::kInfinity, "Ignored"},
      {{0, 0, 0}, 1 << 5, Physics::kInfinity, "Far"},
      {{0, 0, 0}, 1 << 2, Physics::kInfinity, "Ignored"},
      {{0, 0, 0}, 1 << 7, Physics::kInfinity, nullptr},
      {{0, 0, 0}, Physics::kAllLayers, 4.0f, nullptr},
      {{0, 0, 0}, Physics::kAllLayers, 4.6f, "Near"},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool any = Physics::Raycast(c.origin, {0, 0, 1}, &hit, c.length, c.mask);
    // Stops the test on a mismatch, so a missed ray never leads to reading an unfilled hit.
    ASSERT_EQ(any, c.expected != nullptr) << c.mask << " from " << c.origin;
    if (any) {
      EXPECT_EQ(hit.gameObject->name, c.expected) << c.mask << " from " << c.origin;
    }
  }
}

TEST_F(PhysicsTest, RayHitReportsPointNormalDistanceAndParts) {
  auto* root = GameObject::Create("Body");
  root->transform()->SetPosition({0, 0, 10});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->useGravity = false;
  auto* child = GameObject::Create("Plate");
  child->transform()->SetParent(root->transform(), false);
  child->transform()->SetLocalPosition({3, 0, 0});
  auto* plate = child->AddComponent<BoxCollider>();
  root->AddComponent<SphereCollider>()->radius = 1;

  RaycastHit hit;
  // The plate's centre is at world (3, 0, 10) and its front face at 9.5. The root's sphere spans
  // only x -1 to 1, so this ray can't touch it. The rigidbody comes from the parent, while the
  // object and transform are the collider's own.
  ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  EXPECT_EQ(hit.collider, plate);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.gameObject, child);
  EXPECT_EQ(hit.transform, child->transform());
}

TEST_F(PhysicsTest, LayerMatrixKeepsLayersApart) {
  Ground(0, 8);
  Rigidbody* passes = Box({0, 2, 0});
  passes->gameObject()->layer = 9;
  Rigidbody* lands = Box({3, 2, 0});
  Physics::IgnoreLayerCollision(8, 9);
  // Asked in the opposite order to the call above, because the pair must be symmetric.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  Steps(100);
  EXPECT_LT(passes->transform()->position().y, -5);
  EXPECT_NEAR(lands->transform()->position().y, 0.5f, 0.02f);
}
