#pragma once
#include <algorithm>
#include <vector>

namespace engine {

// The enabled instances of a component type, in the order they were enabled, so the renderer and the
// user interface visit what they draw without walking the whole object tree.
template <typename T>
class Registry {
 public:
  static void Add(T* c) { items().push_back(c); }
  static void Remove(T* c) {
    auto& v = items();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
  }
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
};

}  // namespace engine
