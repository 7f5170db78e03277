/*
 * Checks that CachedFind gives the same answer as GameObject::Find while the scene changes under
 * it. One finder lives through a list of steps that create, reparent, deactivate, rename and
 * destroy objects, and after each step its answer is compared with a fresh look-up. The steps
 * share their objects and build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/CachedFind.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

// Has no behaviour; adding one merely changes an object's components.
class Plain : public Component {};

// After each change to the tree the kept answer is the one a fresh look-up gives.
TEST(CachedFind, AnswersAsFindAfterEveryChange) {
  Engine engine;
  GameObject* holder = GameObject::Create("Holder");
  // The steps capture this by reference, so they see the object that the "created" step stores
  // here.
  GameObject* lights = nullptr;
  GameObject* other = GameObject::Create("Other");
  CachedFind find("Lights");
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"none yet", [] {}},
      {"created", [&] { lights = GameObject::Create("Lights"); }},
      {"under an inactive parent",
       [&] {
         holder->SetActive(false);
         lights->transform()->SetParent(holder->transform());
       }},
      {"parent active again", [&] { holder->SetActive(true); }},
      {"deactivated", [&] { lights->SetActive(false); }},
      {"active again", [&] { lights->SetActive(true); }},
      {"renamed", [&] { lights->name = "Off"; }},
      {"another takes the name, then a component comes",
       [&] {
         other->name = "Lights";
         other->AddComponent<Plain>();
       }},
      {"named back: the earlier object answers once the tree changes",
       [&] {
         lights->name = "Lights";
         lights->AddComponent<Plain>();
       }},
      {"destroyed: answers until the frame ends", [&] { Destroy(lights); }},
      {"frame ended", [&] { engine.Frame(1.0 / 60); }},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(find.Get(), GameObject::Find("Lights")) << s.what;
    // The second call follows no change, so it tests the kept answer, including a kept null.
    EXPECT_EQ(find.Get(), GameObject::Find("Lights")) << s.what << ", asked again";
  }
  // Ends on a known object, so the comparisons cannot all have passed on null.
  EXPECT_EQ(find.Get(), other);
}

}  // namespace
