#pragma once
// A walk over the leaves of the broadphase's two trees, without the
// library's per-call allocations (its walks keep a small stack of their own
// and take a deeper one from the heap at every call).
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine {

// All six side tests at once, without a branch per side: most nodes of a
// walk are passed over here. (A comparison with a side that is not a
// number is false, as the plain tests would have it.)
inline bool Apart(const btDbvtVolume& v, const btVector3& lo, const btVector3& hi) {
#if defined(__SSE__)
    const __m128 mn = _mm_loadu_ps(&v.Mins()[0]), mx = _mm_loadu_ps(&v.Maxs()[0]);
    const __m128 outside = _mm_or_ps(_mm_cmpgt_ps(mn, _mm_loadu_ps(&hi[0])), _mm_cmplt_ps(mx, _mm_loadu_ps(&lo[0])));
    return (_mm_movemask_ps(outside) & 7) != 0;
#else
    const btVector3& mn = v.Mins();
    const btVector3& mx = v.Maxs();
    const int outside = int(mn.x() > hi.x()) + int(mn.y() > hi.y()) + int(mn.z() > hi.z()) +
                        int(mx.x() < lo.x()) + int(mx.y() < lo.y()) + int(mx.z() < lo.z());
    return outside != 0;
#endif
}

// The leaves of one broadphase tree in the order the library's own walks
// visit them (of a node's children the second first), so that what a walk
// finds comes in its order. `off` passes over a node and all below it;
// `leaf` answers whether the walk goes on; so does the walk's answer.
template <class Off, class Leaf>
inline bool WalkTree(const btDbvt& tree, Off&& off, Leaf&& leaf) {
    // A tree is rarely deeper than this; a deeper one (a row of fixed
    // objects grows the fixed tree deep) spills to the heap, into storage
    // kept from one walk to the next, so that steady play allocates none.
    constexpr int kInline = 128;
    const btDbvtNode* inlineStack[kInline];
    thread_local std::vector<const btDbvtNode*> spill;
    const btDbvtNode** stack = inlineStack;
    int capacity = kInline;
    {
        if (!tree.m_root || off(tree.m_root->volume)) return true;
        int depth = 1;
        stack[0] = tree.m_root;
        do {
            // Every node on the stack has passed `off`.
            const btDbvtNode* node = stack[--depth];
            if (node->isleaf()) {
                if (!leaf(node)) return false;
                continue;
            }
            // Both children are tested here, so that the two fetches from
            // the heap overlap (the tree is mostly out of the cache by the
            // time of a query), and their children are fetched while the
            // walk goes on; of the two the second is walked first, as the
            // library does.
            const btDbvtNode* first = node->childs[0];
            const btDbvtNode* second = node->childs[1];
            bool in0 = !off(first->volume), in1 = !off(second->volume);
            if (depth + 2 > capacity) {
                if (stack == inlineStack) spill.assign(inlineStack, inlineStack + depth);
                capacity *= 2;
                spill.resize(static_cast<size_t>(capacity));
                stack = spill.data();
            }
            if (in0) {
                if (first->isinternal()) {
                    __builtin_prefetch(first->childs[0]);
                    __builtin_prefetch(first->childs[1]);
                }
                stack[depth++] = first;
            }
            if (in1) {
                if (second->isinternal()) {
                    __builtin_prefetch(second->childs[0]);
                    __builtin_prefetch(second->childs[1]);
                }
                stack[depth++] = second;
            }
        } while (depth);
    }
    return true;
}

// Both trees as the library's queries walk them: the moving objects' tree,
// then the fixed ones', so that what a query finds comes in its order and
// equal hits resolve alike.
template <class Off, class Leaf>
inline void WalkTrees(const btDbvtBroadphase& broadphase, Off&& off, Leaf&& leaf) {
    for (const btDbvt& tree : broadphase.m_sets)
        if (!WalkTree(tree, off, leaf)) return;
}

}  // namespace engine
