#pragma once
// Tweens of a node's rect transform and of a canvas group's alpha. Each is bound to what it
// moves: destroying the node (or the group) kills it before it goes, so no tween ever writes to
// a destroyed object.
//
//     DOScale(*content, 1, 0.5f).SetEase(Ease::OutBack);
//     DOLocalMoveY(*toast, 100, 0.3f);
//     DOFade(*group, 0, 0.3f);
#include "platform/anim/Tween.h"
#include "platform/scene/Math.h"

namespace Engine {

class CanvasGroup;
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
// The group's alpha, and with it everything beneath the group's node.
Tweener DOFade(CanvasGroup& group, float end, float duration);

} // namespace Engine
