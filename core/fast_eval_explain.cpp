// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator's work shown: the rewritten formula, in the language's
// own symbols (cp949), and the plan of each quantifier (its vector variable,
// how its variable is tried, its memo, the searched blocks), as
// ExplainFastSemVal gives them to quillo-check --explain and to the tests of
// the rewritings. It reads what the preparation left in E and changes
// nothing; it neither rewrites, plans nor evaluates.
#include "core/fast_eval_internal.h"

namespace fasteval {

// The name a variable id is printed by: the letter it was written as, with
// a number when an earlier id had the same letter (x, x1, x2...).
static std::string VariableName(FastState& E, int id)
{
    const int symbol = E.variableSymbol[id];
    int before = 0;
    for (int k = 0; k < id; k++)
        before += E.variableSymbol[k] == symbol;
    std::string name = SymbolTable[symbol].text;
    if (before > 0)
        name += std::to_string(before);
    return name;
}

// A term: its variable's name, or the first name the cell bears.
static std::string TermText(FastState& E, int term)
{
    if (term >= 0)
        return VariableName(E, term);
    const CellIndex cell = TermCell(term);
    for (int symbol = SYM_A; symbol <= SYM_C9; symbol++)
        if (E.binding[ConstantLabel(symbol)] == cell)
            return SymbolTable[symbol].text;
    return "#" + std::to_string(cell); // a cell no name is bound to: not made by Compile
}

static void WriteFormula(FastState& E, int index, std::string* text);

// An operand: parenthesised by WriteFormula itself when it is a junction.
static void WriteAtom(FastState& E, const FastNode& n, std::string* text)
{
    if (n.predicate == SYM_EQUAL || n.predicate == SYM_NOT_EQUAL) {
        const int different = (n.predicate == SYM_NOT_EQUAL) != (n.negated != 0);
        *text += TermText(E, n.terms[0]);
        *text += " ";
        *text += SymbolTable[different ? SYM_NOT_EQUAL : SYM_EQUAL].text;
        *text += " ";
        *text += TermText(E, n.terms[1]);
        return;
    }
    if (n.negated)
        *text += SymbolTable[SYM_NOT].text;
    if (n.predicate >= SYMBOL_COUNT)
        *text += "P" + std::to_string(n.predicate - SYMBOL_COUNT); // a formula made a predicate (see Derive)
    else
        *text += SymbolTable[n.predicate].text;
    *text += "(";
    for (int i = 0; i < Arity(n.predicate); i++) {
        if (i > 0)
            *text += ", ";
        *text += TermText(E, n.terms[i]);
    }
    *text += ")";
}

// The formula at index in the language's notation: ∧ and ∨ of any number of
// operands in one pair of parentheses, a negated ↔ as ∼(A ↔ B), the
// constants as 참 and 거짓.
static void WriteFormula(FastState& E, int index, std::string* text)
{
    const FastNode& n = E.nodes[index];
    const int* operand = E.operands.data() + n.first;
    switch (n.op) {
    case OP_ATOM: {
        WriteAtom(E, n, text);
        break;
    }
    case OP_AND:
    case OP_OR:
    case OP_IFF: {
        if (n.op == OP_IFF && n.negated)
            *text += SymbolTable[SYM_NOT].text;
        const int joint = n.op == OP_AND ? SYM_AND : n.op == OP_OR ? SYM_OR : SYM_IFF;
        *text += "(";
        for (int i = 0; i < n.count; i++) {
            if (i > 0) {
                *text += " ";
                *text += SymbolTable[joint].text;
                *text += " ";
            }
            WriteFormula(E, operand[i], text);
        }
        *text += ")";
        break;
    }
    case OP_FORALL:
    case OP_EXISTS: {
        *text += SymbolTable[n.op == OP_FORALL ? SYM_FORALL : SYM_EXISTS].text;
        *text += VariableName(E, n.variable);
        *text += " ";
        if (n.filter < 0) {
            WriteFormula(E, operand[0], text);
            break;
        }
        // The planning took the filter out of the body: shown back in it,
        // first, as the evaluation reads it.
        const int joint = n.op == OP_FORALL ? SYM_OR : SYM_AND;
        const FastOp junction = n.op == OP_FORALL ? OP_OR : OP_AND;
        *text += "(";
        int written = 0;
        for (int part : {n.filter, operand[0]}) {
            const FastNode& p = E.nodes[part];
            const int* parts = p.op == junction ? E.operands.data() + p.first : &part;
            for (int i = 0; i < (p.op == junction ? p.count : 1); i++) {
                if (written++ > 0) {
                    *text += " ";
                    *text += SymbolTable[joint].text;
                    *text += " ";
                }
                WriteFormula(E, parts[i], text);
            }
        }
        *text += ")";
        break;
    }
    case OP_TRUE: {
        *text += "\xC2\xFC" /* 참 */;
        break;
    }
    case OP_FALSE: {
        *text += "\xB0\xC5\xC1\xFE" /* 거짓 */;
        break;
    }
    }
}

static std::string QuantifierHead(FastState& E, const FastNode& n)
{
    return std::string(SymbolTable[n.op == OP_FORALL ? SYM_FORALL : SYM_EXISTS].text) + VariableName(E, n.variable);
}

// One plan line per quantifier under index, depth levels in; inBlock: the
// variables of the searched blocks around it, whose quantifiers the block's
// line has named.
static void WritePlan(FastState& E, int index, int depth, uint64_t inBlock, std::string* text)
{
    const FastNode& n = E.nodes[index];
    const int* operand = E.operands.data() + n.first;
    if (n.op != OP_FORALL && n.op != OP_EXISTS) {
        if (n.op != OP_ATOM)
            for (int i = 0; i < n.count; i++)
                WritePlan(E, operand[i], depth, inBlock, text);
        return;
    }
    if (inBlock >> n.variable & 1) {
        WritePlan(E, operand[0], depth, inBlock, text);
        return;
    }
    std::string line = "plan: " + std::string(2 * (size_t)depth, ' ') + QuantifierHead(E, n) + ": ";
    if (n.vector == NO_VECTOR)
        line += "one value";
    else
        line += "a set over " + VariableName(E, n.vector);
    if (n.search != NO_SEARCH) {
        const FastSearch& s = E.searches[n.search];
        line += "; searched block";
        for (int i = 0; i < s.variableCount; i++) {
            line += " ";
            line += SymbolTable[s.exists ? SYM_EXISTS : SYM_FORALL].text;
            line += VariableName(E, s.variables[i]);
            inBlock |= 1ull << s.variables[i];
        }
        line += " (" + std::to_string(s.constraints.size()) + " constraints, " + std::to_string(s.checks.size()) +
                " checks";
        if (!s.derived.empty())
            line += ", " + std::to_string(s.derived.size()) + " formulas made predicates";
        if (s.tentative)
            line += "; its loops first, the search if they run long";
        line += ")";
    } else if (E.nodes[operand[0]].vector == n.variable) {
        line += "; its body as a set over " + VariableName(E, n.variable);
    } else {
        line += "; " + VariableName(E, n.variable) + " object by object";
        if (n.filter >= 0) {
            line += ", only where ";
            WriteFormula(E, n.filter, &line);
            line += n.op == OP_FORALL ? " fails" : " holds";
        }
    }
    if (n.memo != NO_MEMO) {
        const FastMemo& memo = E.memos[n.memo];
        line += "; remembered (memo " + std::to_string(n.memo) + ")";
        if (memo.keyCount == 0)
            line += " once";
        for (int k = 0; k < memo.keyCount; k++)
            line += (k == 0 ? " for each " : ", ") + VariableName(E, memo.keys[k]);
    }
    *text += line + "\n";
    WritePlan(E, operand[0], depth + 1, inBlock, text);
}

void WriteExplanation(FastState& E, int top, std::string* text)
{
    *text += "rewritten: ";
    WriteFormula(E, top, text);
    *text += "\n";
    const size_t before = text->size();
    WritePlan(E, top, 0, 0, text);
    if (text->size() == before)
        *text += "plan: no quantifier: one value\n";
}

} // namespace fasteval
