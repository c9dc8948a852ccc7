/*
 * Registers RectMask with the component registry during static initialization.
 */
#include "platform/ui/RectMask.h"

#include "platform/scene/ComponentRegistry.h"

namespace Engine {
namespace {
const bool registered = ComponentRegistry::Register<RectMask>("RectMask");
}
} // namespace Engine
