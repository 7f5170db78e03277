/*
 * Walks the object tree depth first and folds each object's state, then the clocks and the random
 * state, into one 64-bit number. The result depends on the order of the steps, so a change to the
 * walk, to a hashed type's size or to the constants makes recorded hashes disagree.
 */
#include "engine/input/StateHash.h"

#include <cstring>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace engine {
namespace {

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Value(T v) {
    Bytes(&v, sizeof v);
  }
  // The length goes in first so that "ab" then "c" differs from "a" then "bc".
  void Text(const std::string& s) {
    Value(s.size());
    Bytes(s.data(), s.size());
  }
  void Vec(Vector3 v) {
    Value(v.x);
    Value(v.y);
    Value(v.z);
  }
};

void HashObject(Fnv& f, const GameObject* o) {
  f.Text(o->name);
  f.Text(o->tag);
  f.Value(static_cast<int>(o->layer));
  f.Value(o->activeSelf());
  const Transform* t = o->transform();
  f.Vec(t->localPosition());
  Quaternion q = t->localRotation();
  f.Value(q.x);
  f.Value(q.y);
  f.Value(q.z);
  f.Value(q.w);
  f.Vec(t->localScale());
  f.Value(o->components().size());
  for (auto& c : o->components()) {
    f.Text(c->type().name);
    f.Value(c->enabled());
  }
  // Counts ahead of lists keep differently shaped trees apart.
  f.Value(t->children().size());
  for (const Transform* c : t->children()) HashObject(f, c->gameObject());
}

}  // namespace

uint64_t StateHash(const Engine& engine) {
  Fnv f;
  f.Value(engine.roots().size());
  for (const GameObject* o : engine.roots()) HashObject(f, o);
  f.Value(Time::time());
  f.Value(Time::fixedTime());
  f.Value(Time::realtimeSinceStartup());
  f.Value(Time::frameCount());
  f.Value(Time::timeScale());
  f.Text(Random::state());
  return f.h;
}

}  // namespace engine
