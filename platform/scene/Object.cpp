/*
 * Destroys objects either queued on the scene graph or at once; both requests skip one already
 * being destroyed.
 */
#include "platform/scene/Object.h"

#include "platform/scene/SceneGraph.h"

namespace Engine {

Object::~Object() {
    // Cleared first, so callbacks run by Terminate already read weak references as null.
    control_->alive = false;
    lifetime_.Terminate();
}

void Object::Destroy(Object* object) {
    if (!object || object->destroying_ || object->destroyQueued_) return;
    object->destroyQueued_ = true;
    SceneGraph::Current().QueueDestroy(object);
}

void Object::DestroyImmediate(Object* object) {
    if (object && !object->destroying_) object->DestroyNow();
}

} // namespace Engine
