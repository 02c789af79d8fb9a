// SPDX-License-Identifier: GPL-3.0-or-later
// The parser: a recursive descent over the token copy, one rule per symbol
// class of the first token, without precedence (a two-place connective always
// stands in its own parentheses). Builds heap trees with BuildTree; every rule
// that fails releases what it built. Also the tree's release and the
// free-variable scan.
#include "core/parser.h"

#include <cstdlib>
#include <cstring>

#include "core/context.h"
#include "core/lexer.h"
#include "core/report.h"
#include "core/symbols.h"

// The parser's state: a local of every Parse, passed down its rules.
struct Parser {
    const EvalContext* ctx; // where BuildTree reports
    int tokens[MAX_TOKENS]; // copy of the line's tokens
    int count;              // how many of them
    int cursor;             // position of the next token to read
};

FormulaNode* BuildTree(const EvalContext& ctx, FormulaNode** children, int count, int symbol)
{
    if (count > MAX_CHILDREN) {
        Report(ctx, 1, "Parse error in BuildTree(). Arity > 3.");
        return nullptr;
    }
    FormulaNode* node = (FormulaNode*)malloc(sizeof(FormulaNode));
    if (node == nullptr) {
        Report(ctx, 1, "malloc() error");
        return nullptr;
    }
    node->symbol = symbol;
    node->parent = nullptr;
    node->firstChild = count > 0 ? children[0] : nullptr;
    node->nextSibling = nullptr;
    for (int i = 0; i < count; i++) {
        children[i]->parent = node;
        if (i + 1 < count)
            children[i]->nextSibling = children[i + 1];
    }
    return node;
}

void FreeTree(FormulaNode* node)
{
    if (node == nullptr)
        return;
    FreeTree(node->firstChild);
    FreeTree(node->nextSibling);
    free(node);
}

// Releases the first count nodes of an array of children not yet attached.
static void FreeNodes(FormulaNode** nodes, int count)
{
    for (int i = 0; i < count; i++)
        FreeTree(nodes[i]);
}

// BuildTree, releasing the children when the node cannot be made.
static FormulaNode* BuildOrRelease(Parser& P, FormulaNode** children, int count, int symbol)
{
    FormulaNode* node = BuildTree(*P.ctx, children, count, symbol);
    if (node == nullptr)
        FreeNodes(children, count);
    return node;
}

// The symbol at the cursor, or -1 at the end.
static int PeekToken(Parser& P)
{
    return P.cursor < P.count ? P.tokens[P.cursor] : -1;
}

// Takes the symbol at the cursor when its text is exactly text: 1, else 0.
static int ExpectToken(Parser& P, const char* text)
{
    int symbol = PeekToken(P);
    if (symbol < 0 || strcmp(SymbolTable[symbol].text, text) != 0)
        return 0;
    P.cursor++;
    return 1;
}

static int IsTerm(int symbol)
{
    return symbol >= 0 && (SymbolTable[symbol].symbolClass == SC_VARIABLE ||
                           SymbolTable[symbol].symbolClass == SC_CONSTANT);
}

// Takes a term (variable or constant) and returns its index; -1 otherwise.
static int ParseTerm(Parser& P)
{
    int symbol = PeekToken(P);
    if (!IsTerm(symbol))
        return -1;
    P.cursor++;
    return symbol;
}

// A leaf for the term at the cursor, or null (nothing taken when no term).
static FormulaNode* ParseLeaf(Parser& P)
{
    int term = ParseTerm(P);
    return term < 0 ? nullptr : BuildTree(*P.ctx, nullptr, 0, term);
}

static FormulaNode* ParseFormula(Parser& P);

// formula -> term ( "＝" | "≠" ) term
static FormulaNode* ParseIdentity(Parser& P)
{
    FormulaNode* leaves[2];
    leaves[0] = ParseLeaf(P);
    if (leaves[0] == nullptr)
        return nullptr;
    int symbol = PeekToken(P);
    if (!ExpectToken(P, SymbolTable[SYM_EQUAL].text) && !ExpectToken(P, SymbolTable[SYM_NOT_EQUAL].text)) {
        FreeTree(leaves[0]);
        return nullptr;
    }
    leaves[1] = ParseLeaf(P);
    if (leaves[1] == nullptr) {
        FreeTree(leaves[0]);
        return nullptr;
    }
    return BuildOrRelease(P, leaves, 2, symbol);
}

// formula -> predicate "(" term { "," term } ")"   with arity terms
static FormulaNode* ParseApplication(Parser& P)
{
    int predicate = PeekToken(P);
    int arity = SymbolTable[predicate].arity;
    if (arity > MAX_CHILDREN)
        return BuildTree(*P.ctx, nullptr, arity, predicate); // reports; the table never asks it
    P.cursor++;
    FormulaNode* leaves[MAX_CHILDREN];
    int made = 0;
    if (!ExpectToken(P, "("))
        return nullptr;
    while (made < arity) {
        if (made > 0 && !ExpectToken(P, ","))
            break;
        leaves[made] = ParseLeaf(P);
        if (leaves[made] == nullptr)
            break;
        made++;
    }
    if (made < arity || !ExpectToken(P, ")")) {
        FreeNodes(leaves, made);
        return nullptr;
    }
    return BuildOrRelease(P, leaves, arity, predicate);
}

// formula -> "∼" formula
static FormulaNode* ParseNegation(Parser& P)
{
    int symbol = PeekToken(P);
    if (!ExpectToken(P, SymbolTable[SYM_NOT].text))
        return nullptr;
    FormulaNode* operand = ParseFormula(P);
    if (operand == nullptr)
        return nullptr;
    return BuildOrRelease(P, &operand, 1, symbol);
}

// formula -> ( "∀" | "∃" ) variable formula
static FormulaNode* ParseQuantified(Parser& P)
{
    int quantifier = PeekToken(P);
    P.cursor++;
    int variable = PeekToken(P);
    if (variable < 0 || SymbolTable[variable].symbolClass != SC_VARIABLE)
        return nullptr;
    P.cursor++;
    FormulaNode* scope = ParseFormula(P);
    if (scope == nullptr)
        return nullptr;
    FormulaNode* bound = BuildOrRelease(P, &scope, 1, variable);
    if (bound == nullptr)
        return nullptr;
    return BuildOrRelease(P, &bound, 1, quantifier);
}

// formula -> "(" formula ")"
//          | "(" formula two-place-connective formula ")"
static FormulaNode* ParseGroup(Parser& P)
{
    P.cursor++; // "("
    FormulaNode* operands[2];
    operands[0] = ParseFormula(P);
    if (operands[0] == nullptr)
        return nullptr;
    int next = PeekToken(P);
    if (next < 0) {
        FreeTree(operands[0]);
        return nullptr;
    }
    if (ExpectToken(P, ")"))
        return operands[0];
    if (SymbolTable[next].symbolClass != SC_CONNECTIVE || SymbolTable[next].arity != 2) {
        FreeTree(operands[0]);
        return nullptr;
    }
    P.cursor++;
    operands[1] = ParseFormula(P);
    if (operands[1] == nullptr) {
        FreeTree(operands[0]);
        return nullptr;
    }
    if (!ExpectToken(P, ")")) {
        FreeNodes(operands, 2);
        return nullptr;
    }
    return BuildOrRelease(P, operands, 2, next);
}

// The formula at the cursor, by the class of its first symbol; null when none.
static FormulaNode* ParseFormula(Parser& P)
{
    int symbol = PeekToken(P);
    if (symbol < 0)
        return nullptr;
    switch (SymbolTable[symbol].symbolClass) {
    case SC_VARIABLE:
    case SC_CONSTANT: {
        return ParseIdentity(P);
    }
    case SC_PREDICATE: {
        return ParseApplication(P);
    }
    case SC_CONNECTIVE: {
        return ParseNegation(P);
    }
    case SC_QUANTIFIER: {
        return ParseQuantified(P);
    }
    case SC_LPAREN: {
        return ParseGroup(P);
    }
    case SC_COMMA:
    case SC_RPAREN: {
        return nullptr;
    }
    }
    return nullptr;
}

FormulaNode* Parse(const EvalContext& ctx, const int* tokens, int count)
{
    Parser P;
    P.ctx = &ctx;
    if (count < 0 || count > MAX_TOKENS)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (tokens[i] < 0 || tokens[i] >= SYMBOL_COUNT)
            return nullptr; // no symbol at all: not a formula
    memcpy(P.tokens, tokens, sizeof(int) * count);
    P.count = count;
    P.cursor = 0;
    FormulaNode* root = ParseFormula(P);
    if (root != nullptr && P.cursor != P.count) {
        FreeTree(root);
        return nullptr;
    }
    return root;
}

static unsigned char VariableBit(int symbol)
{
    return symbol >= SYM_X && symbol <= SYM_W ? (unsigned char)(0x80 >> symbol) : 0;
}

unsigned char FreeVariables(const FormulaNode* node)
{
    unsigned char set = 0;
    switch (SymbolTable[node->symbol].symbolClass) {
    case SC_PREDICATE: {
        for (const FormulaNode* c = node->firstChild; c != nullptr; c = c->nextSibling)
            set |= VariableBit(c->symbol);
        break;
    }
    case SC_CONNECTIVE: {
        for (const FormulaNode* c = node->firstChild; c != nullptr; c = c->nextSibling)
            set |= FreeVariables(c);
        break;
    }
    case SC_QUANTIFIER: {
        const FormulaNode* bound = node->firstChild;
        set = (unsigned char)(FreeVariables(bound->firstChild) & ~VariableBit(bound->symbol));
        break;
    }
    default: {
        break; // terms and punctuation are never the root of a formula
    }
    }
    return set;
}
