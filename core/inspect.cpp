// SPDX-License-Identifier: GPL-3.0-or-later
// The inspection of one formula line: lex, bind the world's names, parse,
// look for free variables, evaluate. Also builds the context's occupied cells
// and binding, the two tables the evaluator reads. Every refusal is reported
// through the context; a line that is not well formed is no refusal.
#include "core/inspect.h"

#include "core/evaluator.h"
#include "core/fast_eval.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "core/report.h"
#include "core/symbols.h"
#include "core/world.h"

int ConstantInWorld(const World& world, int symbol)
{
    if (symbol < SYM_A || symbol > SYM_C9)
        return 0;
    for (int c = 0; c < GRID_CELLS; c++)
        if (world[c].kind != KIND_EMPTY && world[c].label == ConstantLabel(symbol))
            return 1;
    return 0;
}

// The occupied cells: every cell whose kind is not 0, in ascending CellIndex order
// (column by column, each from the top).
static void CollectOccupiedCells(EvalContext& ctx)
{
    ctx.occupied.count = 0;
    for (CellIndex c = 0; c < GRID_CELLS; c++)
        if (ctx.world[c].kind != KIND_EMPTY)
            ctx.occupied.cells[ctx.occupied.count++] = c;
}

// The binding from the occupied cells' labels; 0 after reporting an
// impossible label or a name borne by two objects (the first pair met).
static int BindLabels(EvalContext& ctx)
{
    for (int label = 0; label <= LABEL_MAX; label++)
        ctx.binding[label] = NO_CELL;
    for (int i = 0; i < ctx.occupied.count; i++) {
        CellIndex c = ctx.occupied.cells[i];
        int label = ctx.world[c].label;
        if (label == LABEL_NONE)
            continue;
        if (label < 1 || label > LABEL_MAX) {
            Report(ctx, 1, "label=%d is impossible.", label);
            return 0;
        }
        CellIndex first = ctx.binding[label];
        if (first != NO_CELL) {
            Report(ctx, 0, "\n\xBB\xF3\xBC\xF6\xB1\xE2\xC8\xA3 %s\xB0\xA1 (%d,%d)\xBF\xCD (%d,%d)\xBF\xA1\xBC\xAD\n\xC0\xCC\xC1\xDF\xC0\xB8\xB7\xCE \xBB\xE7\xBF\xEB\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9." /* \n상수기호 %s가 (%d,%d)와 (%d,%d)에서\n이중으로 사용되었습니다. */,
                    LabelText(label), CellColumn(first) + 1, CellRow(first) + 1, CellColumn(c) + 1,
                    CellRow(c) + 1);
            return 0;
        }
        ctx.binding[label] = c;
    }
    return 1;
}

int BindConstants(EvalContext& ctx, const int* tokens, int count)
{
    CollectOccupiedCells(ctx);
    if (!BindLabels(ctx))
        return 0;
    for (int i = 0; i < count; i++) {
        int symbol = tokens[i];
        if (symbol >= 0 && symbol < SYMBOL_COUNT && SymbolTable[symbol].symbolClass == SC_CONSTANT &&
            !ConstantInWorld(ctx.world, symbol)) {
            Report(ctx, 0, "\xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1 \xBE\xF8\xB4\xC2 \xBB\xF3\xBC\xF6 \"%s\"\xB0\xA1\n\xBB\xE7\xBF\xEB\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9." /* 토이우주에 없는 상수 "%s"가\n사용되었습니다. */,
                    SymbolTable[symbol].text);
            return 0;
        }
    }
    return 1;
}

int InspectLine(EvalContext& ctx, const char* text, InspectionResult* result)
{
    TokenList list;
    int count = Lex(ctx, text, &list);
    if (count == 0) {
        Report(ctx, 0, "\xC1\xB6\xBB\xE7\xC7\xD2 \xC7\xE0\xC0\xCC \xBA\xF1\xBE\xEE \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사할 행이 비어 있습니다. */);
        return 0;
    }
    if (count < 0)
        return 0;
    if (!BindConstants(ctx, list.tokens, count))
        return 0;
    FormulaNode* tree = Parse(ctx, list.tokens, count);
    int wellFormed = tree != nullptr;
    int sentence = wellFormed && FreeVariables(tree) == 0;
    int isTrue = 0;
    if (sentence) {
        // The fast evaluation gives SemVal's value; it may be stopped by the
        // context's watch, and then nothing has been inspected.
        isTrue = FastSemVal(ctx, tree);
        if (isTrue == EVALUATION_STOPPED) {
            FreeTree(tree);
            Report(ctx, 0, "\xC1\xB6\xBB\xE7\xB8\xA6 \xC1\xDF\xB4\xDC\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사를 중단했습니다. */);
            return 0;
        }
    }
    FreeTree(tree);
    result->wellFormed = wellFormed;
    result->sentence = sentence;
    result->isTrue = isTrue;
    return 1;
}

int ExplainLine(EvalContext& ctx, const char* text, InspectionResult* result, std::string* plan)
{
    plan->clear();
    TokenList list;
    int count = Lex(ctx, text, &list);
    if (count == 0) {
        Report(ctx, 0, "\xC1\xB6\xBB\xE7\xC7\xD2 \xC7\xE0\xC0\xCC \xBA\xF1\xBE\xEE \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사할 행이 비어 있습니다. */);
        return 0;
    }
    if (count < 0 || !BindConstants(ctx, list.tokens, count))
        return 0;
    FormulaNode* tree = Parse(ctx, list.tokens, count);
    result->wellFormed = tree != nullptr;
    result->sentence = result->wellFormed && FreeVariables(tree) == 0;
    result->isTrue = 0;
    if (result->sentence)
        *plan = ExplainFastSemVal(ctx, tree);
    FreeTree(tree);
    return 1;
}
