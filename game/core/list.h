// Intrusive two-word lists. Every pooled record starts with a ListNode; heads have the same shape.
// The links are 32-bit addresses, so heads and nodes live in the 32-bit space (level records such as
// lights are linked in place).
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct ListNode {
    Addr32 prev; // previous node, or the head for the first node; 0 when unlinked
    Addr32 next; // next node, or 0
};
static_assert(sizeof(ListNode) == 8);

inline ListNode* listNode(Addr32 a) { return ptr32<ListNode>(a); }
inline ListNode* listFirst(const ListNode* head) { return listNode(head->next); }

// Inserts `node` at the front; returns the head.
ListNode* listLink(ListNode* head, ListNode* node);
// Unlinks `node`; returns the node before it (the head for a first node), or the node after it when it
// had no predecessor, or the node itself when it had neither.
ListNode* listUnlink(ListNode* node);
// First node, unlinked; null for an empty list.
ListNode* listPopHead(ListNode* head);
// The best node: a later node replaces the best when compare(best, node) >= 1; ties keep the earlier.
using ListCompare = int32_t (*)(ListNode* best, ListNode* candidate);
ListNode* listFindBest(ListNode* head, ListCompare compare);
int32_t listCount(const ListNode* head);
// Moves every node of `src` to the front of `dest`, one at a time (so in reverse order).
void listMoveAll(ListNode* dest, ListNode* src);
