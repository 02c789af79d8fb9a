// SPDX-License-Identifier: GPL-3.0-or-later
// Sentences where a rewriting or a strategy could go wrong, each with its
// world and its value: variables bound again, quantifiers over variables
// their body never mentions, an argument repeated, sentences without
// quantifiers, one object, an empty world, ↔ under negation. The fast
// evaluator's tests check each value and the fast evaluation against the
// plain one; the game's tests play each. Readable UTF-8; the users turn them
// into cp949.
#pragma once

struct AwkwardSentence {
    const char* world; // the objects, "kind column row [name]" each, ';' between
    const char* line;  // readable UTF-8
    int isTrue;        // its value in the world
};

// Three objects, two named; three in a row, all named.
inline constexpr char AWKWARD_THREE[] = "1 0 0 a; 6 3 4 b; 8 7 7";
inline constexpr char AWKWARD_ROW[] = "2 0 3 a; 5 4 3 b; 9 7 3 c";

inline const AwkwardSentence AWKWARD_SENTENCES[] = {
    {"", "∀x 원(x)", 1},
    {"", "∃x (x ＝ x)", 0},
    {"", "∼∃x∀y 왼쪽(x, y)", 1},
    {"4 2 2 a", "∀x∀y (x ＝ y)", 1},
    {"4 2 2 a", "∃x 더크다(x, x)", 0},
    {"4 2 2 a", "∀x∃y (x ≠ y ∨ 원(a))", 0},
    {AWKWARD_THREE, "∀x((∃x 원(x)) ∧ 크다(x))", 0},
    {"1 0 0; 4 1 1; 7 2 2", "∀x((∃x 원(x)) ∧ 크다(x))", 1},
    {AWKWARD_THREE, "∀x∃x 원(x)", 1},
    {AWKWARD_THREE, "∃x∀x∃x∀x 작다(x)", 0},
    {AWKWARD_THREE, "∀x∀y∀z 원(a)", 1},
    {AWKWARD_THREE, "∃x∃y (원(b) ∨ 삼각형(x))", 1},
    {AWKWARD_THREE, "∀x (원(x) ∨ ∀y 삼각형(b))", 0},
    {AWKWARD_THREE, "∃y∀x (∃y 왼쪽(x, y) ∨ y ＝ x)", 1},
    {AWKWARD_THREE, "∀x∀y (x ＝ y ↔ ∼(y ≠ x))", 1},
    {AWKWARD_THREE, "∼∀x∃y (왼쪽(x, y) ↔ 앞(y, x))", 0},
    {AWKWARD_THREE, "∃x∃y∼(더크다(x, y) ↔ 더작다(y, x))", 0},
    {AWKWARD_ROW, "가운데(a, b, c)", 1},
    {AWKWARD_ROW, "∃x 가운데(x, x, c)", 0},
    {AWKWARD_ROW, "∃x∃y 가운데(x, y, x)", 0},
    {AWKWARD_ROW, "∀x∀y∀z (가운데(x, y, z) → (x ≠ z ∧ 가운데(z, y, x)))", 1},
    {AWKWARD_ROW, "∃x∃z (가운데(x, b, z) ∧ ∀y (가운데(x, y, z) → y ＝ b))", 1},
    {AWKWARD_THREE, "((원(a) → 사각형(b)) ↔ ∼(원(a) ∧ ∼사각형(b)))", 1},
    {AWKWARD_THREE, "∀x∀y (∃z (왼쪽(x, z) ∧ 왼쪽(z, y)) → ∃u (앞(u, x) ∨ ∼왼쪽(x, y)))", 1},
    {AWKWARD_THREE, "∀x ∀y ∀z ∀u ∀v ∀w (x ＝ y ∨ ∼(z ＝ u ∧ v ＝ w))", 0},
};
