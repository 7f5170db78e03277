/*
 * Registers the fixture's component types by macro, outside any test.
 */
#include "tests/scene/SceneFixture.h"

namespace scenetest {
REGISTER_COMPONENT(Target);
REGISTER_COMPONENT(SpecialTarget);
REGISTER_COMPONENT(Other);
REGISTER_COMPONENT(Kinds);
REGISTER_COMPONENT(Life);
}  // namespace scenetest
