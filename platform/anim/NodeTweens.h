#pragma once
// Tweens of a node's rect transform. Each is bound to the node: destroying the node kills it
// before the node goes, so no tween ever writes to a destroyed node.
//
//     DOScale(*content, 1, 0.5f).SetEase(Ease::OutBack);
//     DOLocalMoveY(*toast, 100, 0.3f);
#include "platform/anim/Tween.h"
#include "platform/scene/Math.h"

namespace Engine {

class Node;

Tweener DOScale(Node& node, Vector3 end, float duration);
// All three axes to `end`.
Tweener DOScale(Node& node, float end, float duration);
Tweener DOLocalMove(Node& node, Vector3 end, float duration);
// One axis of the local position; the other axes stay free for other tweens.
Tweener DOLocalMoveX(Node& node, float end, float duration);
Tweener DOLocalMoveY(Node& node, float end, float duration);
Tweener DOAnchorPos(Node& node, Vector2 end, float duration);
Tweener DOAnchorPosX(Node& node, float end, float duration);
Tweener DOAnchorPosY(Node& node, float end, float duration);

} // namespace Engine
