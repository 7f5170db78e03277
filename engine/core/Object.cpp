/*
 * Gives each object a rising id and a life record emptied on destruction.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
uint64_t nextId = 1;
}

Object::Object() : life_(std::make_shared<ObjectLife>()), id_(nextId++) { life_->object = this; }

Object::~Object() { life_->object = nullptr; }

}  // namespace engine
