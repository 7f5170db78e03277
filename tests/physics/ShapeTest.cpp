/*
 * Checks collider shapes by what rays hit and where bodies come to rest: terrain, mesh, capsule
 * and resized boxes. Expected heights come from the source data or plain geometry, not from the
 * collider's internals. Several tests change a collider and query again without a step, so they
 * pin down when a change becomes visible: a convex switch at once, a new box size only after
 * ShapeChanged.
 */
#include <algorithm>
#include <cmath>
#include <thread>

#include "PhysicsFixture.h"

using namespace engine;

namespace {
std::shared_ptr<TerrainData> Hills() {
  auto d = std::make_shared<TerrainData>();
  d->width = d->depth = 33;
  d->sizeX = d->sizeZ = 64;
  // Rows run along z with x varying fastest. The 33 samples span 64 units, so they are 2 units
  // apart, and heights stay between 0.5 and 3.5.
  for (int z = 0; z < d->depth; ++z)
    for (int x = 0; x < d->width; ++x)
      d->heights.push_back(2 + std::sin(x * 0.3f) + 0.5f * std::cos(z * 0.2f));
  return d;
}
}  // namespace

TEST_F(PhysicsTest, TerrainFollowsItsHeightMap) {
  auto data = Hills();
  auto* t = GameObject::Create("Terrain");
  t->transform()->SetPosition({-32, 0, -32});
  t->AddComponent<TerrainCollider>()->terrainData = data;
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(10.3f, 0, -7.1f), Vector3(-25, 0, 20)}) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({p.x, 50, p.z}, Vector3::down(), &hit));
    // The terrain's corner sits at (-32, -32), so adding 32 turns a world position into the
    // terrain's own coordinates.
    EXPECT_NEAR(hit.point.y, data->HeightAt(p.x + 32, p.z + 32), 0.05f) << p;
  }
  Rigidbody* ball = Ball({5, 6, 5}, 0.5f);
  ball->angularDrag = 5;
  ball->drag = 1;
  Steps(100);
  // The ground is nowhere lower than 0.5, so a ball of radius 0.5 resting on it has its centre
  // above 1 wherever it rolls.
  EXPECT_GT(ball->transform()->position().y, 1.0f);  // rests on, not through, the terrain
}

// A height field made ahead on a worker serves the collider only while it fits the collider's heights
// and scale; otherwise the collider builds its own, so the ground is the same either way.
TEST_F(PhysicsTest, TerrainTakesAHeightFieldMadeAheadOnlyWhenItFits) {
  auto data = Hills();
  // A deep copy with the same dimensions, so only the heights differ. Wrongly using a field made
  // from it would put the hits at 0.
  auto flat = std::make_shared<TerrainData>(*data);
  std::fill(flat->heights.begin(), flat->heights.end(), 0.0f);
  struct Case {
    const char* what;
    bool madeFromOther;
    Vector3 scaleAfter;
  } cases[] = {
      {"fits", false, {1, 1, 1}}, {"other heights", true, {1, 1, 1}}, {"rescaled", false, {1, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* t = GameObject::Create("Terrain");
    // Kept inactive until data, scale and prepared field are all set, so the collider goes live
    // with the final combination.
    t->SetActive(false);
    t->transform()->SetPosition({-32, 0, -32});
    auto* collider = t->AddComponent<TerrainCollider>();
    TerrainDataReader::Preparation prepare = collider->Prepare();
    ASSERT_TRUE(prepare);
    std::shared_ptr<TerrainDerived> made;
    // The join comes before `made` is read, so the worker's write by reference is complete.
    std::thread([&] { made = prepare(c.madeFromOther ? *flat : *data); }).join();
    ASSERT_NE(made, nullptr);
    // Scaling after Prepare is what makes the field stale in the "rescaled" case. Only y changes,
    // so the x and z lookup below still holds and just the height doubles.
    t->transform()->SetLocalScale(c.scaleAfter);
    collider->terrainData = data;
    collider->prepared = made;
    collider->TerrainDataChanged();
    t->SetActive(true);
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(10.3f, 0, -7.1f)}) {
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({p.x, 50, p.z}, Vector3::down(), &hit));
      EXPECT_NEAR(hit.point.y, data->HeightAt(p.x + 32, p.z + 32) * c.scaleAfter.y, 0.05f) << p;
    }
    // The old terrain must be gone before the next case, or its rays could hit this one.
    Destroy(t);
    Steps(1);
  }
}

TEST_F(PhysicsTest, MeshColliderSwitchesBetweenTrianglesAndHull) {
  // A thin V-shaped trough: the triangles leave a hollow, the hull fills it.
  auto mesh = std::make_shared<MeshData>();
  mesh->vertices = {{-2, 1, -2}, {0, 0, -2}, {2, 1, -2}, {-2, 1, 2}, {0, 0, 2}, {2, 1, 2}};
  mesh->triangles = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
  auto* o = GameObject::Create("Trough");
  auto* collider = o->AddComponent<MeshCollider>();
  collider->sharedMesh = mesh;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), &hit));
  EXPECT_NEAR(hit.point.y, 0, 0.02f);
  // Needs no ShapeChanged or step: the next ray already meets the hull, whose top spans the two
  // rims at y = 1.
  collider->SetConvex(true);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), &hit));
  EXPECT_NEAR(hit.point.y, 1, 0.03f);
}

TEST_F(PhysicsTest, CapsuleStandsOnItsCap) {
  Ground();
  auto* o = GameObject::Create("Pill");
  o->transform()->SetPosition({0, 3, 0});
  auto* capsule = o->AddComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 2;
  auto* rb = o->AddComponent<Rigidbody>();
  rb->constraints = kFreezeRotation;
  Steps(100);
  // Height includes both caps, so the centre rests at 2 / 2 = 1. Adding the radius on top would
  // give 1.3.
  EXPECT_NEAR(o->transform()->position().y, 1, 0.02f);
}

// Resizing a collider at run time takes effect at the next query once ShapeChanged is called; a collider
// changed and then disabled or destroyed before any flush leaves nothing behind.
TEST_F(PhysicsTest, ShapeChangedRebuildsOnlyWhatChanged) {
  auto* rock = GameObject::Create("Rock");
  auto* box = rock->AddComponent<BoxCollider>();
  auto* other = GameObject::Create("Other");
  other->transform()->SetPosition({10, 0, 0});
  auto* otherBox = other->AddComponent<BoxCollider>();
  Steps(2);
  auto topAt = [](float x) {
    RaycastHit hit;
    // -100 stands for a miss, far below any surface here.
    return Physics::Raycast({x, 10, 0}, Vector3::down(), &hit) ? hit.point.y : -100.0f;
  };
  EXPECT_NEAR(topAt(0), 0.5f, 1e-4f);
  box->size = {4, 4, 4};
  EXPECT_NEAR(topAt(0), 0.5f, 1e-4f);  // not told yet
  box->ShapeChanged();
  // A repeated call before the flush must be harmless.
  box->ShapeChanged();
  EXPECT_NEAR(topAt(0), 2.0f, 1e-4f);
  EXPECT_NEAR(topAt(10), 0.5f, 1e-4f);

  otherBox->size = {2, 2, 2};
  otherBox->ShapeChanged();
  // Disabled with a change still pending. Enabling it again must build the new size, hence a top
  // at 1 rather than 0.5.
  otherBox->SetEnabled(false);
  EXPECT_EQ(topAt(10), -100.0f);
  otherBox->SetEnabled(true);
  EXPECT_NEAR(topAt(10), 1.0f, 1e-4f);

  // Leaves a change pending on an object that is then deactivated and destroyed; the steps and
  // queries after it must not bring the box back or disturb the other one.
  box->ShapeChanged();
  rock->SetActive(false);
  Destroy(rock);
  Steps(2);
  EXPECT_EQ(topAt(0), -100.0f);
  EXPECT_NEAR(topAt(10), 1.0f, 1e-4f);
}
