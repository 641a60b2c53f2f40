#include "game/core/list.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/mempack.h"

namespace {

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        memPackInit();
        head = memPackNew<ListNode>();
        for (auto& n : nodes) n = memPackNew<ListNode>();
    }
    // Nodes as indexes, front to back.
    std::vector<int> order(const ListNode* h) const {
        std::vector<int> out;
        for (ListNode* n = listFirst(h); n != nullptr; n = listNode(n->next)) {
            for (int i = 0; i < 4; ++i)
                if (nodes[i] == n) out.push_back(i);
        }
        return out;
    }
    ListNode* head = nullptr;
    ListNode* nodes[4] = {};
};

} // namespace

TEST_F(ListTest, LinkInsertsAtTheFront) {
    EXPECT_EQ(listLink(head, nodes[0]), head);
    listLink(head, nodes[1]);
    listLink(head, nodes[2]);
    EXPECT_EQ(order(head), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(nodes[2]->prev, addr32(head));
    EXPECT_EQ(nodes[1]->prev, addr32(nodes[2]));
    EXPECT_EQ(listCount(head), 3);
}

TEST_F(ListTest, UnlinkReturnsThePredecessorOrTheSuccessorOrItself) {
    listLink(head, nodes[0]);
    listLink(head, nodes[1]);
    listLink(head, nodes[2]); // 2, 1, 0
    // Both neighbours: the predecessor.
    EXPECT_EQ(listUnlink(nodes[1]), nodes[2]);
    EXPECT_EQ(order(head), (std::vector<int>{2, 0}));
    // Last node: the predecessor, whose next is cleared.
    EXPECT_EQ(listUnlink(nodes[0]), nodes[2]);
    EXPECT_EQ(nodes[2]->next, 0u);
    // First node: its predecessor is the head.
    EXPECT_EQ(listUnlink(nodes[2]), head);
    EXPECT_EQ(listCount(head), 0);
    // Neither neighbour: the node itself.
    EXPECT_EQ(listUnlink(nodes[3]), nodes[3]);
    for (ListNode* n : nodes) {
        EXPECT_EQ(n->prev, 0u);
        EXPECT_EQ(n->next, 0u);
    }
}

TEST_F(ListTest, UnlinkOfANodeWithOnlyASuccessorReturnsTheSuccessor) {
    // A chain whose first node has no predecessor word (as when it was cut from its head).
    nodes[0]->next = addr32(nodes[1]);
    nodes[1]->prev = addr32(nodes[0]);
    EXPECT_EQ(listUnlink(nodes[0]), nodes[1]);
    EXPECT_EQ(nodes[1]->prev, 0u);
}

TEST_F(ListTest, PopHeadTakesTheFirstNodeOrNothing) {
    EXPECT_EQ(listPopHead(head), nullptr);
    listLink(head, nodes[0]);
    listLink(head, nodes[1]);
    EXPECT_EQ(listPopHead(head), nodes[1]);
    EXPECT_EQ(nodes[1]->prev, 0u);
    EXPECT_EQ(order(head), (std::vector<int>{0}));
}

TEST_F(ListTest, FindBestKeepsTheEarlierNodeOnTies) {
    EXPECT_EQ(listFindBest(head, [](ListNode*, ListNode*) { return 1; }), nullptr);
    listLink(head, nodes[0]);
    listLink(head, nodes[1]);
    listLink(head, nodes[2]);
    EXPECT_EQ(listFindBest(head, [](ListNode*, ListNode*) { return 0; }), nodes[2]);
    EXPECT_EQ(listFindBest(head, [](ListNode*, ListNode*) { return -5; }), nodes[2]);
    // Every later node replaces the best: the last one wins.
    EXPECT_EQ(listFindBest(head, [](ListNode*, ListNode*) { return 1; }), nodes[0]);
}

TEST_F(ListTest, FindBestPicksByComparison) {
    // Records carry a value after their link; the largest wins, the first of equals kept.
    struct Rec {
        ListNode link;
        int32_t value;
    };
    Rec* recs = memPackNew<Rec>(4);
    const int32_t values[4] = {5, 9, 9, 2};
    for (int i = 0; i < 4; ++i) {
        recs[i].value = values[i];
        listLink(head, &recs[i].link); // front to back: 2, 9 (recs[2]), 9 (recs[1]), 5
    }
    ListNode* best = listFindBest(head, [](ListNode* b, ListNode* c) {
        return reinterpret_cast<Rec*>(c)->value > reinterpret_cast<Rec*>(b)->value ? 1 : 0;
    });
    EXPECT_EQ(best, &recs[2].link);
}

TEST_F(ListTest, MoveAllReversesOntoTheFrontOfTheDestination) {
    ListNode* dest = memPackNew<ListNode>();
    listLink(head, nodes[2]);
    listLink(head, nodes[1]);
    listLink(head, nodes[0]); // A, B, C = 0, 1, 2
    listMoveAll(dest, head);
    EXPECT_EQ(order(dest), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(listCount(head), 0);
    // Onto a non-empty destination: the moved nodes come first.
    listLink(head, nodes[3]);
    listMoveAll(head, dest);
    EXPECT_EQ(order(head), (std::vector<int>{0, 1, 2, 3}));
}
