/*
 * Keeps doubly linked lists whose links sit inside the records themselves, so linking allocates
 * nothing and a record must stay in place while it is linked. Bulk moves are built from the same
 * pop and link steps as single ones.
 */
#include "game/core/list.h"

// The node's old links are overwritten without being followed, so it must be off any list first.
ListNode* listLink(ListNode* head, ListNode* node) {
    const Addr32 headAddr = addr32(head);
    const Addr32 nodeAddr = addr32(node);
    node->prev = headAddr;
    node->next = head->next;
    if (ListNode* first = listNode(head->next)) first->prev = nodeAddr;
    head->next = nodeAddr;
    return head;
}

ListNode* listUnlink(ListNode* node) {
    ListNode* prev = listNode(node->prev);
    ListNode* next = listNode(node->next);
    ListNode* result = node;
    if (prev != nullptr && next != nullptr) {
        prev->next = node->next;
        next->prev = node->prev;
        result = prev;
    } else if (prev != nullptr) {
        prev->next = 0;
        result = prev;
    } else if (next != nullptr) {
        next->prev = 0;
        result = next;
    }
    // With both links zero, a second unlink touches no neighbour and returns the node itself.
    node->prev = 0;
    node->next = 0;
    return result;
}

ListNode* listPopHead(ListNode* head) {
    ListNode* first = listFirst(head);
    if (first != nullptr) listUnlink(first);
    return first;
}

ListNode* listFindBest(ListNode* head, ListCompare compare) {
    ListNode* best = listFirst(head);
    if (best == nullptr) return nullptr;
    for (ListNode* node = listNode(best->next); node != nullptr; node = listNode(node->next)) {
        if (compare(best, node) >= 1) best = node;
    }
    return best;
}

int32_t listCount(const ListNode* head) {
    int32_t n = 0;
    for (const ListNode* node = listFirst(head); node != nullptr; node = listNode(node->next)) ++n;
    return n;
}

// The two heads must differ: a node put back on src would be popped again without end.
void listMoveAll(ListNode* dest, ListNode* src) {
    while (ListNode* node = listPopHead(src)) listLink(dest, node);
}
