#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

std::string Names(const Transform* t) {
  std::string out;
  for (Transform* c : t->children()) out += c->gameObject()->name;
  return out;
}

// Children leaving in any order, by destruction or reparenting, leave the others in order, with their
// sibling indices, child look-ups and a later reorder all agreeing.
TEST(ChildList, LeavingChildrenKeepTheRestInOrder) {
  Engine engine;
  GameObject* parent = GameObject::Create("P");
  GameObject* elsewhere = GameObject::Create("E");
  std::vector<GameObject*> kids;
  for (char c : std::string("abcdefg")) {
    kids.push_back(GameObject::Create(std::string(1, c)));
    kids.back()->transform()->SetParent(parent->transform());
  }
  Transform* t = parent->transform();
  Destroy(kids[1]);
  Destroy(kids[6]);  // the last one
  kids[3]->transform()->SetParent(elsewhere->transform());
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Names(t), "acef");
  EXPECT_EQ(t->childCount(), 4);
  EXPECT_EQ(kids[4]->transform()->GetSiblingIndex(), 2);
  EXPECT_EQ(t->GetChild(3)->gameObject(), kids[5]);
  EXPECT_EQ(t->Find("e"), kids[4]->transform());
  kids[0]->transform()->SetSiblingIndex(3);
  EXPECT_EQ(Names(t), "cefa");
  EXPECT_EQ(kids[5]->transform()->GetSiblingIndex(), 2);
  kids[2]->transform()->SetParent(nullptr);
  GameObject* h = GameObject::Create("h");
  h->transform()->SetParent(t);
  EXPECT_EQ(Names(t), "efah");
  EXPECT_EQ(h->transform()->GetSiblingIndex(), 3);
  t->DetachChildren();
  EXPECT_EQ(Names(t), "");
  EXPECT_EQ(Names(elsewhere->transform()), "d");
}

}  // namespace
