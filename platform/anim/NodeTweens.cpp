/*
 * Builds each tween from a getter, a setter and an end value. The node functions go through
 * OnNode, which adds the node's destroy token; DOFade calls Tween::To itself because its token and
 * value belong to the group. Single-axis tweens run on a float and merge it into the node's
 * current vector on each write.
 */
#include "platform/anim/NodeTweens.h"

#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"

namespace Engine {
namespace {

// A tween of one property of `node`, bound to it. The node pointer is safe in the getter and
// setter: the tween dies with the node.
template <class T, class Get, class Set>
Tweener OnNode(Node& node, Get get, Set set, T end, float duration) {
    // The lambdas outlive this call, so they carry the pointer by value. T comes from `end`, and
    // the getter's result has to convert to it.
    Node* n = &node;
    return Tween::To<T>(
        node.GetCancellationTokenOnDestroy(), [n, get] { return get(*n); }, [n, set](const T& v) { set(*n, v); }, end,
        duration);
}

} // namespace

Tweener DOScale(Node& node, Vector3 end, float duration) {
    return OnNode(
        node, [](Node& n) { return n.LocalScale(); }, [](Node& n, Vector3 v) { n.SetLocalScale(v); }, end, duration);
}

// An end of 1.5 becomes (1.5, 1.5, 1.5).
Tweener DOScale(Node& node, float end, float duration) { return DOScale(node, Vector3{end, end, end}, duration); }

Tweener DOLocalMove(Node& node, Vector3 end, float duration) {
    return OnNode(
        node, [](Node& n) { return n.LocalPosition(); }, [](Node& n, Vector3 v) { n.SetLocalPosition(v); }, end,
        duration);
}

Tweener DOLocalMoveX(Node& node, float end, float duration) {
    return OnNode(
        node, [](Node& n) { return n.LocalPosition().x; },
        [](Node& n, float x) {
            // Read afresh on every write, so y and z set by another tween in the meantime survive.
            // DOLocalMove writes all three axes and would overwrite this one if both ran on the
            // same node.
            Vector3 p = n.LocalPosition();
            n.SetLocalPosition({x, p.y, p.z});
        },
        end, duration);
}

Tweener DOLocalMoveY(Node& node, float end, float duration) {
    return OnNode(
        node, [](Node& n) { return n.LocalPosition().y; },
        [](Node& n, float y) {
            Vector3 p = n.LocalPosition();
            n.SetLocalPosition({p.x, y, p.z});
        },
        end, duration);
}

Tweener DOAnchorPos(Node& node, Vector2 end, float duration) {
    return OnNode(
        node, [](Node& n) { return n.AnchoredPosition(); }, [](Node& n, Vector2 v) { n.SetAnchoredPosition(v); }, end,
        duration);
}

Tweener DOAnchorPosX(Node& node, float end, float duration) {
    return OnNode(
        node, [](Node& n) { return n.AnchoredPosition().x; },
        [](Node& n, float x) {
            // The current y is fetched at write time, which lets DOAnchorPosY run alongside.
            n.SetAnchoredPosition({x, n.AnchoredPosition().y});
        },
        end, duration);
}

Tweener DOAnchorPosY(Node& node, float end, float duration) {
    return OnNode(
        node, [](Node& n) { return n.AnchoredPosition().y; },
        [](Node& n, float y) {
            n.SetAnchoredPosition({n.AnchoredPosition().x, y});
        },
        end, duration);
}

Tweener DOFade(CanvasGroup& group, float end, float duration) {
    CanvasGroup* g = &group;
    return Tween::To<float>(
        group.GetCancellationTokenOnDestroy(), [g] { return g->alpha; }, [g](const float& a) { g->alpha = a; }, end,
        duration);
}

} // namespace Engine
