#pragma once
// Clips what is beneath its node to the node's rectangle, for drawing and for the pointer.
#include "platform/scene/Component.h"

namespace Engine {

class RectMask : public Component {};

} // namespace Engine
