#include "platform/scene/Object.h"

namespace Engine {

Object::~Object() {
    control_->alive = false;
    lifetime_.Terminate();
}

void Object::Destroy(Object* object) {
    if (object && !object->destroying_) object->RequestDestroy(false);
}

void Object::DestroyImmediate(Object* object) {
    if (object) object->RequestDestroy(true);
}

} // namespace Engine
