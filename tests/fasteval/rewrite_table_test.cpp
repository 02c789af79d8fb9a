// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is what the fast evaluator's rewritings and its
// plan produce, not only that its answers stay right: each rewriting
// (absorb, identity, one-point, distribute, search) and the memo has rows of
// sentence → the text of ExplainFastSemVal (the rewritten formula and the
// plan), in the example document's world, so that a rewriting that stops
// working changes its row's text. With a row's own rewriting turned off the
// text must differ: the row is tied to that rewriting and no other. The
// checker's --explain is read from the surface, as a teacher sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/fast_eval.h"
#include "core/inspect.h"
#include "document/semfile.h"
#include "support/cp949.h"
#include "support/fast_eval_knobs.h"
#include "tools/quillo_check.h"
#include "tests/support/test_context.h"

namespace {

// What --explain prints for one sentence (UTF-8), in the current world.
std::string Explained(const std::string& sentence)
{
    InspectionResult result = {0, 0, 0};
    std::string plan;
    if (!ExplainLine(TestContext(), Cp949(sentence).c_str(), &result, &plan) || !result.sentence)
        return "(not a sentence)";
    return Utf8(plan);
}

struct RewriteRow {
    const char* id;
    unsigned rewrite;     // the rewriting the row shows (0: the memo, which no knob turns off)
    const char* sentence;
    const char* explained;
};

// The rows; the world is first-lesson.sem's (more than one object, names a..e).
const RewriteRow ROWS[] = {
    // id            rewrite              sentence → explanation
    {"absorb-1.1", REWRITE_ABSORB, "∀x (원(x) ∨ 원(x))",
     "rewritten: ∀x 원(x)\n"
     "plan: ∀x: one value; its body as a set over x\n"},
    {"absorb-1.2", REWRITE_ABSORB, "∀x (원(x) ∨ ∼원(x))",
     "rewritten: 참\n"
     "plan: no quantifier: one value\n"},
    {"absorb-1.3", REWRITE_ABSORB, "∃x ((크다(x) ↔ 크다(x)) ∧ 원(x))",
     "rewritten: ∃x 원(x)\n"
     "plan: ∃x: one value; its body as a set over x\n"},
    {"identity-2.1", REWRITE_IDENTITY, "∀x ∃y y ≠ x",
     "rewritten: 참\n"
     "plan: no quantifier: one value\n"},
    {"identity-2.2", REWRITE_IDENTITY, "∃x ∀y y ＝ x",
     "rewritten: 거짓\n"
     "plan: no quantifier: one value\n"},
    {"one-point-3.1", REWRITE_ONE_POINT, "∀x ∀y (y ≠ x ∨ 왼쪽(y, a))",
     "rewritten: ∀x 왼쪽(x, a)\n"
     "plan: ∀x: one value; its body as a set over x\n"},
    {"one-point-3.2", REWRITE_ONE_POINT, "∀y ∃x (x ＝ y ∧ 왼쪽(x, a))",
     "rewritten: ∀y 왼쪽(y, a)\n"
     "plan: ∀y: one value; its body as a set over y\n"},
    {"distribute-4.1", REWRITE_DISTRIBUTE, "∃x ∀y ((원(x) ∧ 사각형(y)) ∨ 크다(y))",
     "rewritten: (∀y (크다(y) ∨ 사각형(y)) ∧ (∃x 원(x) ∨ ∀y 크다(y)))\n"
     "plan: ∀y: one value; its body as a set over y\n"
     "plan: ∃x: one value; its body as a set over x\n"
     "plan: ∀y: one value; its body as a set over y\n"},
    {"distribute-4.2", REWRITE_DISTRIBUTE, "∀x ∃y (원(x) ↔ 사각형(y))",
     "rewritten: ((∃y ∼사각형(y) ∨ ∀x 원(x)) ∧ (∃y 사각형(y) ∨ (∀x ∼원(x) ∧ ∃y ∼사각형(y))))\n"
     "plan: ∃y: one value; its body as a set over y\n"
     "plan: ∀x: one value; its body as a set over x\n"
     "plan: ∃y: one value; its body as a set over y\n"
     "plan: ∀x: one value; its body as a set over x\n"
     "plan: ∃y: one value; its body as a set over y\n"},
    {"search-5.1", REWRITE_SEARCH,
     "∃x ∃y ∃z ∃u ∃v ∃w (((가운데(x, y, z) ∧ 가운데(y, z, u)) ∧ (가운데(z, u, v) ∧ 가운데(u, v, w))) ∧ "
     "(가운데(v, w, x) ∧ 가운데(w, x, y)))",
     "rewritten: ∃x ∃y ∃z (가운데(x, y, z) ∧ ∃u (가운데(y, z, u) ∧ ∃v (가운데(z, u, v) ∧ ∃w (가운데(u, v, w) ∧ "
     "가운데(x, w, v) ∧ 가운데(y, x, w)))))\n"
     "plan: ∃x: one value; searched block ∃x ∃y ∃z ∃u ∃v ∃w (6 constraints, 0 checks; its loops first, the "
     "search if they run long)\n"},
    {"memo-6.2", 0,
     "∀x ∀y ∀z ∀u ∀v ∀w (((왼쪽(x, y) ∨ 왼쪽(y, z)) ∨ (왼쪽(z, u) ∨ 왼쪽(u, v))) ∨ ((왼쪽(v, w) ∨ 앞(w, x)) ∨ "
     "(앞(x, u) ∨ 앞(y, v))))",
     "rewritten: ∀x ∀y (왼쪽(x, y) ∨ ∀z (왼쪽(y, z) ∨ ∀u (왼쪽(z, u) ∨ 앞(x, u) ∨ ∀v (왼쪽(u, v) ∨ 앞(y, v) ∨ "
     "∀w (왼쪽(v, w) ∨ 앞(w, x))))))\n"
     "plan: ∀x: one value; its body as a set over x\n"
     "plan:   ∀y: a set over x; y object by object\n"
     "plan:     ∀z: a set over x; z object by object, only where 왼쪽(y, z) fails\n"
     "plan:       ∀u: a set over x; u object by object, only where 왼쪽(z, u) fails\n"
     "plan:         ∀v: a set over x; v object by object, only where (왼쪽(u, v) ∨ 앞(y, v)) fails; remembered "
     "(memo 1) for each y, u\n"
     "plan:           ∀w: a set over x; w object by object, only where 왼쪽(v, w) fails; remembered (memo 2) for "
     "each v\n"},
    {"memo-6.1", 0, "∀x ∃y (왼쪽(x, y) ∧ ∃z (앞(z, y) ∧ ∀u 더크다(u, z)))",
     "rewritten: ∀x ∃y (왼쪽(x, y) ∧ ∃z (앞(z, y) ∧ ∀u 더작다(z, u)))\n"
     "plan: ∀x: one value; its body as a set over x\n"
     "plan:   ∃y: a set over x; y object by object\n"
     "plan:     ∃z: one value; its body as a set over z; remembered (memo 0) for each y\n"
     "plan:       ∀u: a set over z; u object by object; remembered (memo 2) once\n"},
};

class RewriteTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LoadSemFile(TestContext().world, QUILLO_EXAMPLES_DIR "/first-lesson.sem"), 1); }
    FastKnobScope knobs;
};

TEST_F(RewriteTable, EachSentenceIsRewrittenAndPlannedAsItsRowSays)
{
    knobs->rewrites = REWRITE_ALL;
    for (const RewriteRow& row : ROWS)
        EXPECT_EQ(Explained(row.sentence), row.explained) << row.id << ": " << row.sentence;
}

// Each row depends on its own rewriting: without it the text differs (and
// the answer does not, which the agreement tests check).
TEST_F(RewriteTable, EachRowChangesWithoutItsRewriting)
{
    for (const RewriteRow& row : ROWS) {
        if (row.rewrite == 0)
            continue;
        knobs->rewrites = REWRITE_ALL & ~row.rewrite;
        EXPECT_NE(Explained(row.sentence), row.explained) << row.id << " without its rewriting: " << row.sentence;
    }
}

// quillo-check --explain on the example document, as a teacher reads it:
// the sentence lines with their plans, the others named.
TEST_F(RewriteTable, CheckerExplainsTheExampleDocument)
{
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    std::string path = QUILLO_EXAMPLES_DIR "/first-lesson.sem";
    std::vector<std::string> args = {"quillo-check", "--explain", path};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    EXPECT_EQ(RunCheckCommand((int)argv.size(), argv.data(), out, err), 0);
    std::string text;
    rewind(out);
    for (int c; (c = fgetc(out)) != EOF;)
        text += (char)c;
    fclose(out);
    fclose(err);
    const std::string expected[] = {
        path + ":22: ∀x (원(x) → ∼사각형(x))\n"
               "  rewritten: ∀x (∼원(x) ∨ ∼사각형(x))\n"
               "  plan: ∀x: one value; its body as a set over x\n",
        path + ":26: ∀x ∃y x ＝ y\n"
               "  rewritten: 참\n"
               "  plan: no quantifier: one value\n",
        path + ":28: ∀x (사각형(x) → ∃y 왼쪽(y, x))\n"
               "  rewritten: ∀x (∼사각형(x) ∨ ∃y 왼쪽(y, x))\n"
               "  plan: ∀x: one value; its body as a set over x\n"
               "  plan:   ∃y: a set over x; y object by object\n",
        path + ":30: not a sentence\n",
        path + ":33: not well formed\n",
    };
    for (const std::string& part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part << "in:\n" << text;
}

} // namespace
