// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the normal-form table (core/normal_form.h): for
// each operation a table of lines and the text of what it makes of them
// (negation normal form, flattening, quantifiers pushed in, comparison up to
// the names of bound variables and the spelling of converse predicates,
// distribution within its budget). The texts are shown readable: the
// predicates and names by their words, bound variables by depth (v0
// outermost), A1/E1 a row of one ∀/∃, &, | the junctions, S "the board has
// an object", <> a ↔.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "core/context.h"
#include "core/lexer.h"
#include "core/normal_form.h"
#include "core/parser.h"
#include "core/symbols.h"
#include "support/cp949.h"

namespace {

// Grading's rules (tools/normal_form.cpp).
NormalFormRules Grading()
{
    NormalFormRules rules;
    rules.oneSpelling = true;
    return rules;
}

// The world engine's rules (worlds/find_world.cpp), with a budget for
// distribution.
NormalFormRules Engine(size_t distributionBudget = 20000)
{
    NormalFormRules rules;
    rules.iffKept = true;
    rules.junctionsSorted = true;
    rules.pushWhileBuilding = true;
    rules.boardTested = true;
    rules.iffSplit = true;
    rules.distributionBudget = distributionBudget;
    return rules;
}

// What a table makes of a line.
enum Step {
    BUILT,  // Build only
    PUSHED, // Build, then quantifiers pulled out and pushed in (as grading does)
};

// A line parsed, kept for as long as the table that refers to it.
struct Parsed {
    FormulaNode* tree = nullptr;
    explicit Parsed(const char* utf8)
    {
        std::string line = Cp949(utf8);
        TokenList list;
        EvalContext ctx;
        int count = Lex(ctx, line.c_str(), &list);
        tree = count > 0 ? Parse(ctx, list.tokens, count) : nullptr;
    }
    ~Parsed() { FreeTree(tree); }
};

// The table's text made readable: a number before "(" is a predicate's
// symbol, c<N> a name's symbol.
std::string Readable(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool name = text[i] == 'c' && i + 1 < text.size() && isdigit((unsigned char)text[i + 1]);
        size_t start = name ? i + 1 : i;
        if (!isdigit((unsigned char)text[start]) || (!name && i > 0 && isalpha((unsigned char)text[i - 1]))) {
            out += text[i++];
            continue;
        }
        size_t end = start;
        while (end < text.size() && isdigit((unsigned char)text[end]))
            end++;
        int symbol = std::stoi(text.substr(start, end - start));
        bool predicate = !name && end < text.size() && text[end] == '(';
        if ((name || predicate) && symbol >= 0 && symbol < SYMBOL_COUNT)
            out += Utf8(SymbolTable[symbol].text);
        else
            out += text.substr(i, end - i);
        i = end;
    }
    return out;
}

std::string Form(const NormalFormRules& rules, Step step, const char* utf8)
{
    Parsed parsed(utf8);
    if (parsed.tree == nullptr)
        return "(no formula)";
    NormalForm form(rules);
    int root = form.Build(parsed.tree, true);
    if (step == PUSHED)
        root = form.PushQuantifiersIn(form.PullQuantifiersOut(root), false);
    return Readable(form.Text(root));
}

struct Row {
    const char* line;
    const char* text;
};

void ExpectRows(const NormalFormRules& rules, Step step, const Row* rows, size_t count)
{
    for (size_t i = 0; i < count; i++)
        EXPECT_EQ(Form(rules, step, rows[i].line), rows[i].text) << rows[i].line;
}

// Negation normal form: ∼ down to the atoms, → and ↔ written out (or ↔
// kept, its negation on the right side), quantifiers left where they are.
TEST(NormalForm, NegationNormalForm)
{
    const Row rows[] = {
        {"∼(원(a) ∧ 크다(b))", "|(~원(a,),~크다(b,),)"},
        {"∼(원(a) ∨ ∼크다(b))", "&(크다(b,),~원(a,),)"},
        {"(원(a) → 크다(b))", "|(크다(b,),~원(a,),)"},
        {"∼(원(a) → 크다(b))", "&(원(a,),~크다(b,),)"},
        {"∼∼원(a)", "원(a,)"},
        {"∼∀x ∃y 왼쪽(x, y)", "E1(A1(~왼쪽(v0,v1,)))"},
        {"(원(a) ↔ 크다(b))", "&(|(원(a,),~크다(b,),),|(크다(b,),~원(a,),),)"},
        {"∼(원(a) ↔ 크다(b))", "&(|(원(a,),크다(b,),),|(~원(a,),~크다(b,),),)"},
    };
    ExpectRows(Grading(), BUILT, rows, std::size(rows));
    NormalFormRules kept = Grading();
    kept.iffKept = true;
    EXPECT_EQ(Form(kept, BUILT, "∼(원(a) ↔ 크다(b))"), "<>(원(a,),~크다(b,),)");
    EXPECT_EQ(Form(kept, BUILT, "∼(원(a) ↔ ∼크다(b))"), "<>(원(a,),크다(b,),)");
}

// Flattening: an ∧ inside an ∧ (an ∨ inside an ∨) gives its parts to the
// outer one; a junction of one part is that part; sorted junctions keep a
// part once.
TEST(NormalForm, Flattening)
{
    const Row rows[] = {
        {"((원(a) ∧ 크다(b)) ∧ (사각형(c) ∧ 작다(d)))", "&(원(a,),사각형(c,),크다(b,),작다(d,),)"},
        {"(원(a) ∨ (크다(b) ∨ ∼(사각형(c) ∧ 작다(d))))", "|(원(a,),크다(b,),~사각형(c,),~작다(d,),)"},
        {"(원(a) ∧ (크다(b) ∨ 작다(c)))", "&(원(a,),|(크다(b,),작다(c,),),)"},
    };
    ExpectRows(Grading(), BUILT, rows, std::size(rows));

    Parsed parsed("((원(a) ∧ 크다(b)) ∧ (사각형(c) ∧ 작다(d)))");
    NormalForm sorted(Engine()), inOrder(Grading());
    for (NormalForm* form : {&sorted, &inOrder}) {
        int root = form->Build(parsed.tree, true);
        EXPECT_EQ((*form)[root].children.size(), 4u);
        int atom = (*form)[root].children[0];
        EXPECT_EQ(form->Junction(NORMAL_OR, {atom}), atom);
        int twice = form->Junction(NORMAL_AND, {atom, root});
        EXPECT_EQ((*form)[twice].children.size(), form == &sorted ? 4u : 5u);
        if (form == &sorted) { // the same parts: the same node
            EXPECT_EQ(twice, root);
        }
    }
}

// Pushing quantifiers inward: ∀ through ∧ and past the parts of an ∨
// without its variable, ∃ dually. Grading drops a quantifier over a body
// without its variable inside another's scope and keeps it outside; the
// world engine asks whether the board has an object (S) instead.
TEST(NormalForm, QuantifiersPushedIn)
{
    const Row grading[] = {
        {"∀x (원(a) ∨ 크다(x))", "|(원(a,),A1(크다(v0,)),)"},
        {"∃x (원(a) ∧ 크다(x))", "&(원(a,),E1(크다(v0,)),)"},
        {"∀x (원(x) ∧ 크다(x))", "&(A1(원(v0,)),A1(크다(v0,)),)"},
        {"∀x (원(a) ∧ 크다(x))", "&(A1(원(a,)),A1(크다(v0,)),)"},
        {"∀x ∃y (원(x) ∧ 크다(y))", "&(A1(원(v0,)),A1(E1(크다(v1,))),)"},
        {"∀x ∀y (원(x) → 더크다(x, y))", "A1(|(A1(더크다(v0,v1,)),~원(v0,),))"},
        {"∀y ∀x (원(x) → 더크다(x, y))", "A1(|(A1(더크다(v0,v1,)),~원(v0,),))"},
        {"∃x (원(x) ∧ ∃y (크다(y) ∧ 더크다(x, y)))", "E1(&(원(v0,),E1(&(크다(v1,),더크다(v0,v1,),)),))"},
        {"∃x (∃y 크다(y) ∧ 원(x))", "&(E1(원(v0,)),E1(크다(v0,)),)"},
        {"∀x ∀y 원(x)", "A1(원(v0,))"},
    };
    ExpectRows(Grading(), PUSHED, grading, std::size(grading));
    const Row engine[] = {
        {"∀x (원(a) ∨ 크다(x))", "|(원(a,),A1(크다(v0,)),)"},
        {"∀x (원(a) ∧ 크다(x))", "&(A1(크다(v0,)),|(원(a,),~S,),)"},
        {"∃x 원(a)", "&(원(a,),S,)"},
        {"∀x ∀y 원(x)", "|(A1(원(v0,)),~S,)"},
        {"∃x ∃y (원(x) ∧ 크다(y))", "&(E1(원(v0,)),E1(크다(v0,)),)"},
        // A ↔ with one side free of the variable is split.
        {"∀x (원(x) ↔ 크다(a))", "&(|(크다(a,),A1(~원(v0,)),),|(A1(원(v0,)),~크다(a,),),)"},
        {"∀x (원(x) ↔ 크다(x))", "A1(<>(원(v0,),크다(v0,),))"},
    };
    ExpectRows(Engine(), BUILT, engine, std::size(engine));
}

// Comparing up to the names of bound variables: the same text for formulas
// that differ only in those names, the order of a row of one quantifier, the
// order and repetition of parts, and (with one spelling) converse
// predicates and ≠; different texts where a quantifier's place or an
// argument's order matters.
TEST(NormalForm, SameUpToBoundNames)
{
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"∀x 원(x)", "∀y 원(y)", true},
        {"∀x ∃y 왼쪽(x, y)", "∀y ∃x 왼쪽(y, x)", true},
        {"∀x ∃y 왼쪽(x, y)", "∀y ∃x 왼쪽(x, y)", false},
        {"∃x ∃y (원(x) ∧ 왼쪽(x, y))", "∃y ∃x (왼쪽(y, x) ∧ 원(y))", true},
        {"∃x ∃y 더크다(x, y)", "∃u ∃w 더작다(w, u)", true},
        {"∃x ∃y 오른쪽(x, y)", "∃x ∃y 왼쪽(y, x)", true},
        {"∃x ∃y 뒤(x, y)", "∃x ∃y 앞(x, y)", true}, // 앞(y, x), and x, y renamed
        {"∃x (원(x) ∧ ∃y 뒤(x, y))", "∃x (원(x) ∧ ∃y 앞(x, y))", false},
        {"∃x ∃y (x ≠ y ∧ 원(x))", "∃y ∃x (∼x ＝ y ∧ 원(y))", true},
        {"(원(a) ∧ 원(a))", "원(a)", true},
        // Nested through a junction: the two ∃ become one row, ordered alike.
        {"∃x (원(x) ∧ ∃y (크다(y) ∧ 더크다(x, y)))", "∃y (크다(y) ∧ ∃x (원(x) ∧ 더크다(x, y)))", true},
        {"∀x ∃y 왼쪽(x, y)", "∃y ∀x 왼쪽(x, y)", false},
        // The inner ∀x binds its own x: no capture of the outer one.
        {"∃x (∀x 원(x) ∨ 크다(x))", "∃x ∀x (원(x) ∨ 크다(x))", false},
        {"∃x (∀y 원(y) ∨ 크다(x))", "∃z (∀x 원(x) ∨ 크다(z))", true},
    };
    for (const Pair& p : pairs) {
        Parsed a(p.a), b(p.b);
        ASSERT_NE(a.tree, nullptr) << p.a;
        ASSERT_NE(b.tree, nullptr) << p.b;
        NormalForm form(Grading());
        int x = form.PushQuantifiersIn(form.PullQuantifiersOut(form.Build(a.tree, true)), false);
        int y = form.PushQuantifiersIn(form.PullQuantifiersOut(form.Build(b.tree, true)), false);
        EXPECT_EQ(form.SameUpToBoundNames(x, y), p.same)
            << p.a << " / " << p.b << "\n" << Readable(form.Text(x)) << "\n" << Readable(form.Text(y));
    }
    // Without one spelling a converse is another predicate.
    NormalFormRules asWritten = Grading();
    asWritten.oneSpelling = false;
    EXPECT_NE(Form(asWritten, PUSHED, "∃x ∃y 더크다(x, y)"), Form(asWritten, PUSHED, "∃x ∃y 더작다(y, x)"));
    EXPECT_EQ(Form(Grading(), PUSHED, "∃x ∃y 더작다(y, x)"), "E2(더크다(v0,v1,))");
}

// Distribution: a junction that stops a quantifier is distributed over a
// part that frees a part of its variable, while the table has fewer nodes
// than the budget. The line below builds 5 nodes before the quantifier
// asks: a budget of 6 distributes, 5 does not (the formula is equivalent
// either way).
TEST(NormalForm, DistributionWithinItsBudget)
{
    const char* line = "∃x ((원(a) ∨ 크다(x)) ∧ 사각형(x))";
    EXPECT_EQ(Form(Engine(6), BUILT, line), "|(&(원(a,),E1(사각형(v0,)),),E1(&(사각형(v0,),크다(v0,),)),)");
    EXPECT_EQ(Form(Engine(5), BUILT, line), "E1(&(사각형(v0,),|(원(a,),크다(v0,),),))");
    EXPECT_EQ(Form(Engine(0), BUILT, line), Form(Engine(5), BUILT, line));
    EXPECT_EQ(Form(Engine(), BUILT, "∀x ((원(a) ∧ 크다(x)) ∨ 사각형(x))"),
              "&(A1(|(사각형(v0,),크다(v0,),)),|(원(a,),A1(사각형(v0,)),),)");
}

// The rules that the fast evaluator shares (core/normal_form.h), each as a
// table: how a negation goes through each connective and quantifier, which
// junction a quantifier spreads over and which it leaves, and the one
// spelling of an atom under either side's choice of converse.
TEST(NormalForm, SharedRules)
{
    struct Through {
        int symbol;
        bool positive;
        NormalOp op;
        bool left, right, negated;
    } through[] = {
        {SYM_AND, true, NORMAL_AND, true, true, false},
        {SYM_AND, false, NORMAL_OR, false, false, false},       // ∼(A ∧ B) is ∼A ∨ ∼B
        {SYM_OR, true, NORMAL_OR, true, true, false},
        {SYM_OR, false, NORMAL_AND, false, false, false},       // ∼(A ∨ B) is ∼A ∧ ∼B
        {SYM_IMPLIES, true, NORMAL_OR, false, true, false},     // A → B is ∼A ∨ B
        {SYM_IMPLIES, false, NORMAL_AND, true, false, false},   // ∼(A → B) is A ∧ ∼B
        {SYM_IFF, true, NORMAL_IFF, true, true, false},
        {SYM_IFF, false, NORMAL_IFF, true, true, true},         // ∼(A ↔ B) is A ↔ B negated
        {SYM_NOT, true, NORMAL_ATOM, true, true, false},        // no binary connective
        {SYM_CIRCLE, false, NORMAL_ATOM, false, false, false},
    };
    for (const Through& t : through) {
        const NegationStep step = NegationThrough(t.symbol, t.positive);
        EXPECT_EQ(step.op, t.op) << t.symbol << " " << t.positive;
        EXPECT_EQ(step.leftPositive, t.left) << t.symbol << " " << t.positive;
        EXPECT_EQ(step.rightPositive, t.right) << t.symbol << " " << t.positive;
        EXPECT_EQ(step.negated, t.negated) << t.symbol << " " << t.positive;
    }
    EXPECT_EQ(QuantifierThrough(SYM_FORALL, true), NORMAL_FORALL);
    EXPECT_EQ(QuantifierThrough(SYM_FORALL, false), NORMAL_EXISTS); // ∼∀x φ is ∃x ∼φ
    EXPECT_EQ(QuantifierThrough(SYM_EXISTS, true), NORMAL_EXISTS);
    EXPECT_EQ(QuantifierThrough(SYM_EXISTS, false), NORMAL_FORALL);
    EXPECT_EQ(SpreadOf(NORMAL_FORALL), NORMAL_AND);
    EXPECT_EQ(SpreadOf(NORMAL_EXISTS), NORMAL_OR);
    EXPECT_EQ(LeavesOf(NORMAL_FORALL), NORMAL_OR);
    EXPECT_EQ(LeavesOf(NORMAL_EXISTS), NORMAL_AND);
    EXPECT_TRUE(MaskMentions(0x5, 2));
    EXPECT_FALSE(MaskMentions(0x5, 1));
    EXPECT_TRUE(MaskMentions(1ull << 63, 63));

    // The spelling: terms are any numbers; 7 and 3 stand for two of them.
    const int tableChoice[] = {SYM_LARGER, SYM_LEFT, SYM_FRONT};    // this table's
    const int fastChoice[] = {SYM_SMALLER, SYM_LEFT, SYM_FRONT};    // the fast evaluator's
    struct Spelling {
        int predicate;
        bool fast; // the fast evaluator's choice, and symmetric ends ordered
        int spelled;
        bool negated;
        int terms[3];
    } spellings[] = {
        {SYM_SMALLER, false, SYM_LARGER, false, {3, 7, 5}},
        {SYM_LARGER, false, SYM_LARGER, false, {7, 3, 5}},
        {SYM_LARGER, true, SYM_SMALLER, false, {3, 7, 5}},
        {SYM_SMALLER, true, SYM_SMALLER, false, {7, 3, 5}},
        {SYM_RIGHT, false, SYM_LEFT, false, {3, 7, 5}},
        {SYM_RIGHT, true, SYM_LEFT, false, {3, 7, 5}},
        {SYM_BACK, true, SYM_FRONT, false, {3, 7, 5}},
        {SYM_NOT_EQUAL, false, SYM_EQUAL, true, {7, 3, 5}},  // ≠ is ＝ negated
        {SYM_NOT_EQUAL, true, SYM_EQUAL, true, {3, 7, 5}},   // and its ends ordered
        {SYM_EQUAL, true, SYM_EQUAL, false, {3, 7, 5}},
        {SYM_BETWEEN, true, SYM_BETWEEN, false, {3, 5, 7}},  // the ends, not the middle
        {SYM_BETWEEN, false, SYM_BETWEEN, false, {7, 5, 3}},
        {SYM_CIRCLE, true, SYM_CIRCLE, false, {7, 3, 5}},    // one place: as it is
    };
    for (const Spelling& row : spellings) {
        int predicate = row.predicate, terms[3] = {7, 3, 5};
        if (row.predicate == SYM_BETWEEN)
            std::swap(terms[1], terms[2]); // 가운데(7, 5, 3): 5 between 7 and 3
        bool negated = false;
        SpellAtom(&predicate, &negated, terms, row.fast ? fastChoice : tableChoice, 3, row.fast);
        EXPECT_EQ(predicate, row.spelled) << row.predicate << " " << row.fast;
        EXPECT_EQ(negated, row.negated) << row.predicate << " " << row.fast;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(terms[i], row.terms[i]) << row.predicate << " " << row.fast << " term " << i;
    }
}

// SameStructure, the node-by-node comparison that SameUpToBoundNames tries
// first and that the fast evaluator uses, read over this table's nodes
// through an accessor of the test's own: the same (or, with opposite, the
// negation) up to bound names and the order of parts, greedily.
struct TestNodes {
    const NormalForm& form;
    int fuel = 1000;
    NormalOp Op(int i) const { return form[i].op; }
    static NormalOp Dual(NormalOp op)
    {
        return op == NORMAL_AND ? NORMAL_OR : op == NORMAL_OR ? NORMAL_AND
             : op == NORMAL_FORALL ? NORMAL_EXISTS : op == NORMAL_EXISTS ? NORMAL_FORALL : op;
    }
    static StructureKind Kind(NormalOp op)
    {
        return op == NORMAL_ATOM ? STRUCTURE_ATOM : op == NORMAL_IFF ? STRUCTURE_IFF
             : op == NORMAL_FORALL || op == NORMAL_EXISTS ? STRUCTURE_QUANTIFIER : STRUCTURE_JUNCTION;
    }
    int Count(int i) const { return (int)form[i].children.size(); }
    int Child(int i, int k) const { return form[i].children[(size_t)k]; }
    bool Negated(int i) const { return form[i].negated; }
    int Predicate(int i) const { return form[i].predicate; }
    int Arity(int i) const { return form[i].arity; }
    int Term(int i, int k) const { return form[i].arguments[k]; }
    static bool Symmetric(int predicate) { return predicate == SYM_EQUAL; }
    int Variable(int i) const { return form[i].variable; }
    bool Admit(int, int) { return fuel-- > 0; }
};

TEST(NormalForm, SameStructure)
{
    struct Pair {
        const char* a;
        const char* b;
        int opposite;
        int same;
    } pairs[] = {
        {"∀x ∃y 왼쪽(x, y)", "∀u ∃w 왼쪽(u, w)", 0, 1},
        {"∀x ∃y 왼쪽(x, y)", "∀u ∃w 왼쪽(w, u)", 0, 0},
        {"∀x ∃y 왼쪽(x, y)", "∃u ∀w ∼왼쪽(u, w)", 1, 1},   // the negation
        {"∀x ∃y 왼쪽(x, y)", "∃u ∀w 왼쪽(u, w)", 1, 0},
        {"∀x (원(x) ∧ 크다(x))", "∀y (크다(y) ∧ 원(y))", 0, 1},  // parts in any order
        {"∀x (원(x) ∧ 크다(x))", "∀y (크다(y) ∧ 작다(y))", 0, 0},
        {"∃x ∃y x ＝ y", "∃y ∃x x ＝ y", 0, 1},            // the ends of ＝ exchanged
        {"∃x ∃y 왼쪽(x, y)", "∃y ∃x 왼쪽(x, y)", 0, 0},    // not those of 왼쪽
        {"∃x (∀x 원(x) ∨ 크다(x))", "∃y (∀z 원(z) ∨ 크다(y))", 0, 1},
        {"∃x (∀x 원(x) ∨ 크다(x))", "∃y (∀z 원(y) ∨ 크다(y))", 0, 0}, // the inner x is its own
        {"원(a)", "원(b)", 0, 0},
    };
    NormalFormRules kept = Grading();
    kept.iffKept = true;
    for (const Pair& p : pairs) {
        Parsed a(p.a), b(p.b);
        ASSERT_NE(a.tree, nullptr) << p.a;
        ASSERT_NE(b.tree, nullptr) << p.b;
        NormalForm form(kept);
        int x = form.Build(a.tree, true), y = form.Build(b.tree, true);
        TestNodes nodes{form};
        BoundRenaming renaming;
        EXPECT_EQ(SameStructure(nodes, x, y, p.opposite, &renaming), p.same) << p.a << " / " << p.b;
        EXPECT_EQ(renaming.count, 0);
    }
    // Out of fuel it finds nothing.
    Parsed a("∀x (원(x) ∧ 크다(x))"), b("∀y (크다(y) ∧ 원(y))");
    NormalForm form(kept);
    int x = form.Build(a.tree, true), y = form.Build(b.tree, true);
    TestNodes starved{form, 2};
    BoundRenaming renaming;
    EXPECT_EQ(SameStructure(starved, x, y, 0, &renaming), 0);
}

} // namespace
