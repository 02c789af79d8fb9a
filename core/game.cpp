// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation game (see game.h): the rules of the moves as one table, the
// Korean texts as one table of sentences, the positions and their steps,
// Quillo's strategy and the take-back.
//
// The game holds its own copy of the sentence's tree. A → B and A ↔ B are
// played in the rewritten forms (∼A ∨ B) and ((A → B) ∧ (B → A)), built as
// small trees of copies when the game reaches them and held until it ends;
// so every position is a node of a tree the game holds, and SemVal reads it
// as it reads any formula.
#include "core/game.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/predicates.h"
#include "core/report.h"
#include "core/symbols.h"

// ---------------------------------------------------------------------------
// The rules
// ---------------------------------------------------------------------------

// What the main connective or quantifier of the current formula does.
enum MoveKind {
    MOVE_TURN_OVER,     // ∼: the claims turn over, the game goes on with the operand
    MOVE_REWRITE,       // → and ↔: played in a rewritten form
    MOVE_CHOOSE_PART,   // ∧ and ∨: a side chooses one of the two parts
    MOVE_CHOOSE_OBJECT, // ∀ and ∃: a side chooses an object for the variable
};

// The texts, by the sentences of TEXTS below. ORDER TEXTS: keep in step.
enum TextId {
    TEXT_CLAIM,
    TEXT_TURN_OVER,
    TEXT_REWRITE,
    TEXT_TURN_AND,
    TEXT_TURN_OR,
    TEXT_TURN_FORALL,
    TEXT_TURN_EXISTS,
    TEXT_CHOSE_PART,
    TEXT_CHOSE_OBJECT,
    TEXT_END_AT_ATOM,
    TEXT_END_WITHOUT_OBJECTS,
    TEXT_WON,
    TEXT_PROMPT_PART,
    TEXT_PROMPT_OBJECT,
    TEXT_UNWINNABLE,
    TEXT_EMPTY_LINE,
    TEXT_COUNT,
};

struct MoveRule {
    int symbol;           // SymbolTable index of the connective or quantifier
    MoveKind move;        // what happens there
    bool trueSideChooses; // choices: the side claiming "true" chooses (else the one claiming "false")
    TextId text;          // the step that explains it
};

// Every formula that is no atom has its row here; an atom ends the game.
static const MoveRule MOVE_RULES[] = {
    /* symbol       move                 true side chooses  text */
    {SYM_NOT,       MOVE_TURN_OVER,      false,             TEXT_TURN_OVER},
    {SYM_AND,       MOVE_CHOOSE_PART,    false,             TEXT_TURN_AND},
    {SYM_OR,        MOVE_CHOOSE_PART,    true,              TEXT_TURN_OR},
    {SYM_IMPLIES,   MOVE_REWRITE,        false,             TEXT_REWRITE},  /* as (∼A ∨ B) */
    {SYM_IFF,       MOVE_REWRITE,        false,             TEXT_REWRITE},  /* as ((A → B) ∧ (B → A)) */
    {SYM_FORALL,    MOVE_CHOOSE_OBJECT,  false,             TEXT_TURN_FORALL},
    {SYM_EXISTS,    MOVE_CHOOSE_OBJECT,  true,              TEXT_TURN_EXISTS},
};

// The rule for the formula at node, or null for an atom.
static const MoveRule* RuleFor(const FormulaNode* node)
{
    for (const MoveRule& rule : MOVE_RULES)
        if (rule.symbol == node->symbol)
            return &rule;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The texts
// ---------------------------------------------------------------------------

// Every sentence the game says, as a template: {N} stands for the N-th word
// given, {N은}, {N이}, {N을}, {N과} and {N으로} for that word followed by the
// particle in the form its last sound takes (는, 가, 를, 와, 로 after a
// vowel; 로 after ㄹ). ORDER TEXTS: the rows follow TextId.
static const char* const TEXTS[TEXT_COUNT] = {
    /* CLAIM: sentence, the student's value, Quillo's value */
    "\xC7\xD0\xBB\xFD\xC0\xBA {0\xC0\xCC} {1}\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xCF\xB0\xED, Quillo\xB4\xC2 {2}\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xD5\xB4\xCF\xB4\xD9." /* 학생은 {0이} {1}이라고 주장하고, Quillo는 {2}이라고 주장합니다. */,
    /* TURN_OVER: operand, the student's value, Quillo's value */
    "\xBA\xCE\xC1\xA4(\xA1\xAD)\xC0\xCC\xB9\xC7\xB7\xCE \xB5\xCE \xC1\xD6\xC0\xE5\xC0\xCC \xB5\xDA\xB9\xD9\xB2\xF2\xB4\xCF\xB4\xD9. \xC0\xCC\xC1\xA6 \xC7\xD0\xBB\xFD\xC0\xBA {0\xC0\xCC} {1}\xC0\xCC\xB6\xF3\xB0\xED, Quillo\xB4\xC2 {2}\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xD5\xB4\xCF\xB4\xD9." /* 부정(∼)이므로 두 주장이 뒤바뀝니다. 이제 학생은 {0이} {1}이라고, Quillo는 {2}이라고 주장합니다. */,
    /* REWRITE: formula, rewritten formula */
    "{0\xC0\xBA} {1\xB0\xFA} \xB0\xB0\xC0\xBA \xB6\xE6\xC0\xCC\xB9\xC7\xB7\xCE, \xB1\xD7\xB7\xB8\xB0\xD4 \xB9\xD9\xB2\xD9\xBE\xEE \xB0\xE8\xBC\xD3\xC7\xD5\xB4\xCF\xB4\xD9." /* {0은} {1과} 같은 뜻이므로, 그렇게 바꾸어 계속합니다. */,
    /* TURN_AND: formula, chooser */
    "{0\xC0\xCC} \xB0\xC5\xC1\xFE\xC0\xCC\xB7\xC1\xB8\xE9 \xB5\xCE \xBA\xCE\xBA\xD0 \xC1\xDF \xC7\xCF\xB3\xAA\xB6\xF3\xB5\xB5 \xB0\xC5\xC1\xFE\xC0\xCC\xB8\xE9 \xB5\xCB\xB4\xCF\xB4\xD9. \xB0\xC5\xC1\xFE\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xCF\xB4\xC2 {1\xC0\xCC} \xB0\xC5\xC1\xFE\xC0\xCE \xBA\xCE\xBA\xD0\xC0\xBB \xB0\xED\xB8\xA8\xB4\xCF\xB4\xD9." /* {0이} 거짓이려면 두 부분 중 하나라도 거짓이면 됩니다. 거짓이라고 주장하는 {1이} 거짓인 부분을 고릅니다. */,
    /* TURN_OR: formula, chooser */
    "{0\xC0\xCC} \xC2\xFC\xC0\xCC\xB7\xC1\xB8\xE9 \xB5\xCE \xBA\xCE\xBA\xD0 \xC1\xDF \xC7\xCF\xB3\xAA\xB6\xF3\xB5\xB5 \xC2\xFC\xC0\xCC\xB8\xE9 \xB5\xCB\xB4\xCF\xB4\xD9. \xC2\xFC\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xCF\xB4\xC2 {1\xC0\xCC} \xC2\xFC\xC0\xCE \xBA\xCE\xBA\xD0\xC0\xBB \xB0\xED\xB8\xA8\xB4\xCF\xB4\xD9." /* {0이} 참이려면 두 부분 중 하나라도 참이면 됩니다. 참이라고 주장하는 {1이} 참인 부분을 고릅니다. */,
    /* TURN_FORALL: formula, chooser, body, variable */
    "{0\xC0\xCC} \xB0\xC5\xC1\xFE\xC0\xCC\xB7\xC1\xB8\xE9 {2\xC0\xBB} \xB0\xC5\xC1\xFE\xC0\xB8\xB7\xCE \xB8\xB8\xB5\xE5\xB4\xC2 {3\xC0\xCC} \xC7\xCF\xB3\xAA\xB6\xF3\xB5\xB5 \xC0\xD6\xC0\xB8\xB8\xE9 \xB5\xCB\xB4\xCF\xB4\xD9. \xB0\xC5\xC1\xFE\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xCF\xB4\xC2 {1\xC0\xCC} {3\xC0\xB8\xB7\xCE} \xBE\xB5 \xB4\xEB\xBB\xF3\xC0\xBB \xB0\xED\xB8\xA8\xB4\xCF\xB4\xD9." /* {0이} 거짓이려면 {2을} 거짓으로 만드는 {3이} 하나라도 있으면 됩니다. 거짓이라고 주장하는 {1이} {3으로} 쓸 대상을 고릅니다. */,
    /* TURN_EXISTS: formula, chooser, body, variable */
    "{0\xC0\xCC} \xC2\xFC\xC0\xCC\xB7\xC1\xB8\xE9 {2\xC0\xBB} \xC2\xFC\xC0\xB8\xB7\xCE \xB8\xB8\xB5\xE5\xB4\xC2 {3\xC0\xCC} \xC7\xCF\xB3\xAA\xB6\xF3\xB5\xB5 \xC0\xD6\xC0\xB8\xB8\xE9 \xB5\xCB\xB4\xCF\xB4\xD9. \xC2\xFC\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xCF\xB4\xC2 {1\xC0\xCC} {3\xC0\xB8\xB7\xCE} \xBE\xB5 \xB4\xEB\xBB\xF3\xC0\xBB \xB0\xED\xB8\xA8\xB4\xCF\xB4\xD9." /* {0이} 참이려면 {2을} 참으로 만드는 {3이} 하나라도 있으면 됩니다. 참이라고 주장하는 {1이} {3으로} 쓸 대상을 고릅니다. */,
    /* CHOSE_PART: chooser, part, the chooser's value */
    "{0\xC0\xCC} {1\xC0\xBB} \xB0\xF1\xB6\xFA\xBD\xC0\xB4\xCF\xB4\xD9. {0\xC0\xBA} \xC0\xCC \xBA\xCE\xBA\xD0\xC0\xCC {2}\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xD5\xB4\xCF\xB4\xD9." /* {0이} {1을} 골랐습니다. {0은} 이 부분이 {2}이라고 주장합니다. */,
    /* CHOSE_OBJECT: chooser, variable, object, body with the object, the chooser's value */
    "{0\xC0\xCC} {1\xC0\xB8\xB7\xCE} {2\xC0\xBB} \xB0\xF1\xB6\xFA\xBD\xC0\xB4\xCF\xB4\xD9. {0\xC0\xBA} {3\xC0\xCC} {4}\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xD5\xB4\xCF\xB4\xD9." /* {0이} {1으로} {2을} 골랐습니다. {0은} {3이} {4}이라고 주장합니다. */,
    /* END_AT_ATOM: fact, atom, its value (why the game ended; WON follows in the history) */
    "{0}\xB9\xC7\xB7\xCE {1\xC0\xBA} {2}\xC0\xD4\xB4\xCF\xB4\xD9." /* {0}므로 {1은} {2}입니다. */,
    /* END_WITHOUT_OBJECTS: chooser, variable, formula, its value (WON follows in the history) */
    "\xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1 \xB4\xEB\xBB\xF3\xC0\xCC \xC7\xCF\xB3\xAA\xB5\xB5 \xBE\xF8\xC0\xB8\xB9\xC7\xB7\xCE {0\xC0\xBA} {1\xC0\xB8\xB7\xCE} \xBE\xB5 \xB4\xEB\xBB\xF3\xC0\xBB \xB0\xED\xB8\xA6 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9. \xB1\xD7\xB7\xA1\xBC\xAD {2\xC0\xBA} {3}\xC0\xD4\xB4\xCF\xB4\xD9." /* 토이우주에 대상이 하나도 없으므로 {0은} {1으로} 쓸 대상을 고를 수 없습니다. 그래서 {2은} {3}입니다. */,
    /* WON: the winner's value, the winner */
    "{0}\xC0\xCC\xB6\xF3\xB0\xED \xC1\xD6\xC0\xE5\xC7\xD1 {1\xC0\xCC} \xC0\xCC\xB0\xE5\xBD\xC0\xB4\xCF\xB4\xD9." /* {0}이라고 주장한 {1이} 이겼습니다. */,
    /* PROMPT_PART: the student's value */
    "\xB5\xCE \xBA\xCE\xBA\xD0 \xC1\xDF {0}\xC0\xCE \xBA\xCE\xBA\xD0\xC0\xBB \xB0\xED\xB8\xA3\xBC\xBC\xBF\xE4." /* 두 부분 중 {0}인 부분을 고르세요. */,
    /* PROMPT_OBJECT: variable */
    "{0\xC0\xB8\xB7\xCE} \xBE\xB5 \xB4\xEB\xBB\xF3\xC0\xBB \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD \xB0\xED\xB8\xA3\xBC\xBC\xBF\xE4." /* {0으로} 쓸 대상을 토이우주에서 고르세요. */,
    /* UNWINNABLE: the sentence's value, the student's value */
    "\xC0\xCC \xB9\xAE\xC0\xE5\xC0\xBA \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xBF\xA1\xBC\xAD {0}\xC0\xCC\xB9\xC7\xB7\xCE, {1}\xC0\xCC\xB6\xF3\xB4\xC2 \xC1\xD6\xC0\xE5\xC0\xBA \xC3\xB3\xC0\xBD\xBA\xCE\xC5\xCD \xC0\xCC\xB1\xE6 \xBC\xF6 \xBE\xF8\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9." /* 이 문장은 토이우주에서 {0}이므로, {1}이라는 주장은 처음부터 이길 수 없었습니다. */,
    /* EMPTY_LINE: the inspection's own message */
    "\xC1\xB6\xBB\xE7\xC7\xD2 \xC7\xE0\xC0\xCC \xBA\xF1\xBE\xEE \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사할 행이 비어 있습니다. */,
};

// How the last sound of a word is read, which decides the particle after it.
enum FinalSound { FINAL_VOWEL, FINAL_RIEUL, FINAL_CONSONANT };

// A word put into a template, with its last sound.
struct Word {
    std::string text;
    FinalSound sound;
};

// The last sound of a cp949 text that ends in a term: its last letter or
// digit as read in Korean (x 엑스, c0 씨영, (3,5) 오), past closing
// parentheses and spaces. Formulas and object names always end so.
static FinalSound LastSound(const std::string& text)
{
    // 영 일 이 삼 사 오 육 칠 팔 구
    static const FinalSound DIGITS[10] = {FINAL_CONSONANT, FINAL_RIEUL, FINAL_VOWEL, FINAL_CONSONANT, FINAL_VOWEL,
                                          FINAL_VOWEL, FINAL_CONSONANT, FINAL_RIEUL, FINAL_RIEUL, FINAL_VOWEL};
    for (size_t i = text.size(); i > 0; i--) {
        unsigned char c = (unsigned char)text[i - 1];
        if (c >= '0' && c <= '9')
            return DIGITS[c - '0'];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = (unsigned char)(c | 0x20);
            if (c == 'l' || c == 'r') // 엘, 알
                return FINAL_RIEUL;
            if (c == 'm' || c == 'n') // 엠, 엔
                return FINAL_CONSONANT;
            return FINAL_VOWEL;
        }
        if (c >= 0x80)
            break; // no term at the end: read as ending in a vowel
    }
    return FINAL_VOWEL;
}

// A formula, a name or a variable as a word.
static Word TermWord(const std::string& text) { return Word{text, LastSound(text)}; }

// 학생 ends in a consonant, Quillo (퀼로) in a vowel.
static Word SideWord(GameSide side)
{
    return Word{SideName(side), side == GAME_STUDENT ? FINAL_CONSONANT : FINAL_VOWEL};
}

// 참 or 거짓; both end in a consonant, so the templates write 이라고, 인,
// 입니다 after either.
static Word ValueWord(bool isTrue) { return Word{isTrue ? "\xC2\xFC" /* 참 */ : "\xB0\xC5\xC1\xFE" /* 거짓 */, FINAL_CONSONANT}; }

struct Particle {
    const char* consonant; // as the templates write it: after a consonant other than ㄹ
    const char* rieul;     // after ㄹ
    const char* vowel;     // after a vowel
};

static const Particle PARTICLES[] = {
    /* consonant   rieul       vowel */
    {"\xC0\xBA" /* 은 */,      "\xC0\xBA" /* 은 */,    "\xB4\xC2" /* 는 */},
    {"\xC0\xCC" /* 이 */,      "\xC0\xCC" /* 이 */,    "\xB0\xA1" /* 가 */},
    {"\xC0\xBB" /* 을 */,      "\xC0\xBB" /* 을 */,    "\xB8\xA6" /* 를 */},
    {"\xB0\xFA" /* 과 */,      "\xB0\xFA" /* 과 */,    "\xBF\xCD" /* 와 */},
    {"\xC0\xB8\xB7\xCE" /* 으로 */,    "\xB7\xCE" /* 로 */,    "\xB7\xCE" /* 로 */},
};

// The particle after a word of the given sound, for the particle written
// in a template; the written one when the table does not hold it.
static std::string ParticleAfter(FinalSound sound, const std::string& written)
{
    for (const Particle& p : PARTICLES) {
        if (written != p.consonant)
            continue;
        return sound == FINAL_VOWEL ? p.vowel : sound == FINAL_RIEUL ? p.rieul : p.consonant;
    }
    return written;
}

// The template with its words put in.
static std::string Fill(const char* text, std::initializer_list<Word> words)
{
    std::string out;
    for (const char* p = text; *p != '\0'; p++) {
        const char* close = *p == '{' ? strchr(p, '}') : nullptr;
        int n = close != nullptr ? p[1] - '0' : -1;
        if (n < 0 || n >= (int)words.size()) {
            out += *p;
            continue;
        }
        const Word& word = words.begin()[n];
        out += word.text + ParticleAfter(word.sound, std::string(p + 2, close));
        p = close;
    }
    return out;
}

// The fact that decides an atom, up to 므로; names are the objects its
// arguments denote, in order.
static std::string FactText(int predicate, const std::vector<std::string>& names, bool holds)
{
    Word w[MAX_CHILDREN];
    for (size_t i = 0; i < MAX_CHILDREN; i++)
        w[i] = TermWord(i < names.size() ? names[i] : "");
    const PredicateRow* row = PredicateOf(predicate);
    if (row == nullptr)
        return "";
    return Fill(holds ? row->factHolds : row->factFails, {w[0], w[1], w[2]});
}

const char* SideName(GameSide side)
{
    return side == GAME_STUDENT ? "\xC7\xD0\xBB\xFD" /* 학생 */ : "Quillo";
}

// ---------------------------------------------------------------------------
// Objects and formulas as text
// ---------------------------------------------------------------------------

std::string ObjectName(const World& world, CellIndex cell)
{
    if (cell < 0 || cell >= GRID_CELLS)
        return "";
    int label = world[cell].label;
    if (label >= 1 && label <= LABEL_MAX)
        return LabelText(label);
    char square[32]; // room for any two ints, so the compiler sees no cut
    snprintf(square, sizeof square, "(%d,%d)", CellColumn(cell) + 1, CellRow(cell) + 1);
    return square;
}

static unsigned VariableBit(int symbol) { return 1u << symbol; }

// A term: a constant as written; a variable that the assignment gives an
// object, and that no quantifier inside the printed formula binds, as that
// object's name; any other variable as written.
static std::string TermText(const World& world, const FormulaNode* leaf, const VariableAssignment* assignment,
                            unsigned bound)
{
    int symbol = leaf->symbol;
    if (symbol >= SYM_X && symbol <= SYM_W && assignment != nullptr && !(bound & VariableBit(symbol)) &&
        assignment->slot[symbol] != NO_CELL)
        return ObjectName(world, assignment->slot[symbol]);
    return SymbolTable[symbol].text;
}

// The editor's notation: "원(a)", "더크다(a, b)", "a ＝ b", "∼원(a)",
// "(원(a) ∧ 원(b))", "∀x 원(x)". bound holds the variables that quantifiers
// around node, inside the printed formula, bind.
static void PrintNode(const World& world, const FormulaNode* node, const VariableAssignment* assignment, unsigned bound,
                      std::string* out)
{
    const Symbol& symbol = SymbolTable[node->symbol];
    const FormulaNode* first = node->firstChild;
    switch (symbol.symbolClass) {
    case SC_PREDICATE: {
        if (node->symbol == SYM_EQUAL || node->symbol == SYM_NOT_EQUAL) {
            *out += TermText(world, first, assignment, bound) + " " + symbol.text + " " +
                    TermText(world, first->nextSibling, assignment, bound);
            return;
        }
        *out += symbol.text;
        *out += "(";
        for (const FormulaNode* leaf = first; leaf != nullptr; leaf = leaf->nextSibling) {
            if (leaf != first)
                *out += ", ";
            *out += TermText(world, leaf, assignment, bound);
        }
        *out += ")";
        return;
    }
    case SC_CONNECTIVE: {
        if (symbol.arity == 1) {
            *out += symbol.text;
            PrintNode(world, first, assignment, bound, out);
            return;
        }
        *out += "(";
        PrintNode(world, first, assignment, bound, out);
        *out += std::string(" ") + symbol.text + " ";
        PrintNode(world, first->nextSibling, assignment, bound, out);
        *out += ")";
        return;
    }
    case SC_QUANTIFIER: {
        *out += symbol.text;
        *out += SymbolTable[first->symbol].text;
        *out += " ";
        PrintNode(world, first->firstChild, assignment, bound | VariableBit(first->symbol), out);
        return;
    }
    default: {
        *out += symbol.text; // a bare term: never the root of a formula
        return;
    }
    }
}

static std::string PrintWithBound(const World& world, const FormulaNode* node, const VariableAssignment* assignment, unsigned bound)
{
    std::string text;
    if (node != nullptr)
        PrintNode(world, node, assignment, bound, &text);
    return text;
}

std::string PrintFormula(const World& world, const FormulaNode* node, const VariableAssignment* assignment)
{
    return PrintWithBound(world, node, assignment, 0);
}

// ---------------------------------------------------------------------------
// Trees the game holds
// ---------------------------------------------------------------------------

// A copy of node and everything below it (not its siblings); null when the
// heap has no room (reported by BuildTree).
static FormulaNode* CopyTree(const EvalContext& ctx, const FormulaNode* node)
{
    if (node == nullptr)
        return nullptr;
    FormulaNode* children[MAX_CHILDREN];
    int count = 0;
    for (const FormulaNode* c = node->firstChild; c != nullptr && count < MAX_CHILDREN; c = c->nextSibling) {
        children[count] = CopyTree(ctx, c);
        if (children[count] == nullptr) {
            for (int i = 0; i < count; i++)
                FreeTree(children[i]);
            return nullptr;
        }
        count++;
    }
    FormulaNode* copy = BuildTree(ctx, children, count, node->symbol);
    if (copy == nullptr)
        for (int i = 0; i < count; i++)
            FreeTree(children[i]);
    return copy;
}

// A node for symbol over one or two trees, which it takes over; null, with
// them released, when one is missing or the heap has no room.
static FormulaNode* Join(const EvalContext& ctx, int symbol, FormulaNode* left, FormulaNode* right = nullptr)
{
    int count = SymbolTable[symbol].arity;
    FormulaNode* children[2] = {left, right};
    FormulaNode* node = nullptr;
    if (left != nullptr && (count == 1 || right != nullptr))
        node = BuildTree(ctx, children, count, symbol);
    if (node == nullptr) {
        FreeTree(left);
        FreeTree(right);
    }
    return node;
}

// The form a → or ↔ is played in: (∼A ∨ B) for A → B, ((A → B) ∧ (B → A))
// for A ↔ B; a tree of copies.
static FormulaNode* RewrittenForm(const EvalContext& ctx, const FormulaNode* node)
{
    const FormulaNode* a = node->firstChild;
    const FormulaNode* b = a->nextSibling;
    if (node->symbol == SYM_IMPLIES)
        return Join(ctx, SYM_OR, Join(ctx, SYM_NOT, CopyTree(ctx, a)), CopyTree(ctx, b));
    return Join(ctx, SYM_AND, Join(ctx, SYM_IMPLIES, CopyTree(ctx, a), CopyTree(ctx, b)),
                Join(ctx, SYM_IMPLIES, CopyTree(ctx, b), CopyTree(ctx, a)));
}

const FormulaNode* EvaluationGame::Hold(FormulaNode* tree)
{
    if (tree == nullptr)
        return nullptr;
    trees_.push_back(std::shared_ptr<FormulaNode>(tree, FreeTree));
    return tree;
}

// ---------------------------------------------------------------------------
// The game
// ---------------------------------------------------------------------------

static const VariableAssignment NO_ASSIGNMENT = {{NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL}};

// SemVal of a formula under a copy of an assignment: the plain reference,
// used for the atoms that end a game and where no names are left (below).
static bool Holds(EvalContext& ctx, const FormulaNode* node, VariableAssignment assignment)
{
    return SemVal(ctx, &assignment, node) == 1;
}

// ---------------------------------------------------------------------------
// One step under the watch
// ---------------------------------------------------------------------------

// A step asks the fast evaluator one question or several. The watch of the
// game's context when the step began sees them as one evaluation: its poll
// is given the time since the step began (the questions answered before, as
// their last polls found it, and the current one), and its done comes once,
// at the end of the step; so a progress window opens once and stays until
// the step is over. The questions are asked in a context of the game's own
// (GameAsking::question), whose watch is the step's; the game's context is
// never changed.
struct GameAsking {
    EvalContext question;  // where the questions are asked: the game's world, the names put in
    int depth = 0;         // steps begun and not yet ended; inner ones join the outer
    EvaluationWatch outer; // the game's context's watch when the step began
    double answeredMs = 0; // the time of the step's questions already answered
    double currentMs = 0;  // the current question's time at its last poll
    int polled = 0;        // the outer poll was called during the step
};

static int StepPoll(GameAsking* step, int elapsedMs)
{
    step->currentMs = elapsedMs;
    step->polled = 1;
    return step->outer.poll != nullptr ? step->outer.poll((int)(step->answeredMs + elapsedMs)) : 0;
}

static void StepQuestionDone(GameAsking* step)
{
    step->answeredMs += step->currentMs;
    step->currentMs = 0;
}

static void BeginStep(const EvalContext& ctx, GameAsking* step)
{
    if (step->depth++ > 0)
        return;
    step->outer = ctx.watch;
    step->answeredMs = 0;
    step->currentMs = 0;
    step->polled = 0;
}

static void EndStep(GameAsking* step)
{
    if (step->depth == 0 || --step->depth > 0)
        return;
    if (step->polled && step->outer.done != nullptr)
        step->outer.done();
    step->outer = EvaluationWatch{nullptr, nullptr};
}

void EvaluationGame::BeginGameStep() { BeginStep(*ctx_, asking_.get()); }

void EvaluationGame::EndGameStep() { EndStep(asking_.get()); }

// Begins a step for the lifetime of the object.
struct StepScope {
    StepScope(const EvalContext& ctx, GameAsking* step) : step_(step) { BeginStep(ctx, step); }
    ~StepScope() { EndStep(step_); }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
    GameAsking* step_;
};

// The fast evaluator's value of the sentence in the context's world, with
// the names bound as `binding` says, asked in the game's own context under
// the step's watch (the context's own outside a step).
static int Ask(const EvalContext& ctx, GameAsking* step, const FormulaNode* sentence, const CellIndex* binding)
{
    EvalContext& q = step->question;
    q.world = ctx.world;
    q.occupied = ctx.occupied;
    memcpy(q.binding, binding, sizeof q.binding);
    q.clock = ctx.clock;
    q.sink = ctx.sink;
    FastKnobsOf(q) = FastKnobsIn(ctx); // the threads, the searches and the tries the game's context allows
    if (step->depth > 0)
        q.watch = EvaluationWatch{[step](int elapsedMs) { return StepPoll(step, elapsedMs); },
                                  [step]() { StepQuestionDone(step); }};
    else
        q.watch = ctx.watch;
    return FastSemVal(q, sentence);
}

// ---------------------------------------------------------------------------
// Questions to the fast evaluator
// ---------------------------------------------------------------------------

// A position's formula has free variables, for which the objects chosen so
// far stand; the fast evaluator takes sentences only. So each question about
// a position is asked of a sentence: a copy of the formula with every chosen
// object put in as a name, the names bound in the question's own copy of
// the context's binding (see Ask), which is never changed. A name the formula uses keeps
// its object; an object takes a name that already stands for it, else a name
// the formula does not use. Only a formula that needs more than the fifteen
// names (ten or more named objects of its own and chosen ones besides) finds
// none left; its question goes to SemVal, as every question did before.

constexpr int NO_NAME_LEFT = -2; // a question that found no name for an object

struct Naming {
    int labelOf[GRID_CELLS];         // the name given to each cell; 0 none yet
    bool taken[LABEL_MAX + 1];       // the name is the formula's own, or given out
    CellIndex binding[LABEL_MAX + 1]; // the question's binding: the context's, and the names given out
};

static void TakeNamesOf(const FormulaNode* node, Naming* naming)
{
    if (node->symbol >= SYM_A && node->symbol <= SYM_C9) {
        int label = ConstantLabel(node->symbol);
        naming->taken[label] = true;
        CellIndex c = naming->binding[label];
        if (c >= 0 && c < GRID_CELLS && naming->labelOf[c] == 0)
            naming->labelOf[c] = label;
    }
    for (const FormulaNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        TakeNamesOf(child, naming);
}

static void BeginNaming(const EvalContext& ctx, const FormulaNode* formula, Naming* naming)
{
    memset(naming, 0, sizeof *naming);
    memcpy(naming->binding, ctx.binding, sizeof naming->binding);
    TakeNamesOf(formula, naming);
}

// The name the question uses for the object on cell; 0 when none is left.
static int NameFor(CellIndex cell, Naming* naming)
{
    if (cell < 0 || cell >= GRID_CELLS)
        return 0;
    if (naming->labelOf[cell] != 0)
        return naming->labelOf[cell];
    int label = 0;
    for (int l = 1; l <= LABEL_MAX && label == 0; l++)
        if (!naming->taken[l] && naming->binding[l] == cell)
            label = l; // the object's own name, or one that stands for it already
    for (int l = 1; l <= LABEL_MAX && label == 0; l++)
        if (!naming->taken[l])
            label = l;
    if (label == 0)
        return 0;
    naming->taken[label] = true;
    naming->labelOf[cell] = label;
    naming->binding[label] = cell;
    return label;
}

// A node for symbol over the given trees, which it takes over; null, with
// them released, when one is missing or the heap has no room.
static FormulaNode* MakeNode(const EvalContext& ctx, int symbol, std::initializer_list<FormulaNode*> parts)
{
    FormulaNode* children[MAX_CHILDREN] = {nullptr, nullptr, nullptr};
    int count = 0;
    bool missing = false;
    for (FormulaNode* part : parts) {
        if (part == nullptr || count == MAX_CHILDREN)
            missing = true;
        if (count < MAX_CHILDREN)
            children[count++] = part;
        else
            FreeTree(part);
    }
    FormulaNode* node = missing ? nullptr : BuildTree(ctx, children, count, symbol);
    if (node == nullptr)
        for (int i = 0; i < count; i++)
            FreeTree(children[i]);
    return node;
}

static FormulaNode* MakeLeaf(const EvalContext& ctx, int symbol) { return BuildTree(ctx, nullptr, 0, symbol); }

// A copy of the formula at node (not its siblings), each variable free there
// that the assignment gives an object replaced by that object's name; bound:
// the variables bound above node within the copy. Null when no name is left
// (*noName set) or the heap has no room.
static FormulaNode* CopyNamed(const EvalContext& ctx, const FormulaNode* node, const VariableAssignment& assignment, unsigned bound,
                              Naming* naming, bool* noName)
{
    int symbol = node->symbol;
    if (symbol >= SYM_X && symbol <= SYM_W && !(bound & VariableBit(symbol)) && assignment.slot[symbol] != NO_CELL &&
        node->firstChild == nullptr) {
        int label = NameFor(assignment.slot[symbol], naming);
        if (label == 0) {
            *noName = true;
            return nullptr;
        }
        return MakeLeaf(ctx, LabelSymbol(label));
    }
    if (SymbolTable[symbol].symbolClass == SC_QUANTIFIER && node->firstChild != nullptr)
        bound |= VariableBit(node->firstChild->symbol);
    FormulaNode* children[MAX_CHILDREN];
    int count = 0;
    for (const FormulaNode* c = node->firstChild; c != nullptr && count < MAX_CHILDREN; c = c->nextSibling) {
        children[count] = CopyNamed(ctx, c, assignment, bound, naming, noName);
        if (children[count] == nullptr) {
            for (int i = 0; i < count; i++)
                FreeTree(children[i]);
            return nullptr;
        }
        count++;
    }
    FormulaNode* copy = BuildTree(ctx, children, count, symbol);
    if (copy == nullptr)
        for (int i = 0; i < count; i++)
            FreeTree(children[i]);
    return copy;
}

// The fast evaluator's value of the sentence, which the question takes over,
// with the names the naming gave out. 1, 0, EVALUATION_STOPPED, or
// NO_NAME_LEFT when the sentence could not be made.
static int Answer(const EvalContext& ctx, GameAsking* step, FormulaNode* sentence, const Naming* naming, bool noName)
{
    int value = noName ? NO_NAME_LEFT
                : sentence == nullptr ? NO_NAME_LEFT
                                      : Ask(ctx, step, sentence, naming->binding);
    FreeTree(sentence);
    return value;
}

// The value of the formula at node under the assignment.
static int FastValue(const EvalContext& ctx, GameAsking* step, const FormulaNode* node,
                     const VariableAssignment& assignment)
{
    Naming naming;
    BeginNaming(ctx, node, &naming);
    bool noName = false;
    FormulaNode* sentence = CopyNamed(ctx, node, assignment, 0, &naming, &noName);
    return Answer(ctx, step, sentence, &naming, noName);
}

// Whether some object on a square up to `last` in CellIndex order (the order
// of the options) makes the body of the quantifier at node have the value
// `wanted` under the assignment: the sentence
//   ∃x ((왼쪽(x, m) ∨ (∼오른쪽(x, m) ∧ ∼앞(x, m))) ∧ body)
// with m the name of last's object, and the body negated when `wanted` is
// false. Squares count column by column, each from the back row (row 0).
static int SomeObjectUpTo(const EvalContext& ctx, GameAsking* step, const FormulaNode* node,
                          const VariableAssignment& assignment, CellIndex last, bool wanted)
{
    const FormulaNode* variable = node->firstChild;
    int x = variable->symbol;
    Naming naming;
    BeginNaming(ctx, node, &naming);
    bool noName = false;
    FormulaNode* body = CopyNamed(ctx, variable->firstChild, assignment, VariableBit(x), &naming, &noName);
    if (!wanted)
        body = MakeNode(ctx, SYM_NOT, {body});
    int m = noName ? 0 : NameFor(last, &naming);
    if (m == 0) {
        FreeTree(body);
        return Answer(ctx, step, nullptr, &naming, true);
    }
    int name = LabelSymbol(m);
    auto leaf = [&ctx](int symbol) { return MakeLeaf(ctx, symbol); };
    FormulaNode* upTo = MakeNode(
        ctx, SYM_OR,
        {MakeNode(ctx, SYM_LEFT, {leaf(x), leaf(name)}),
         MakeNode(ctx, SYM_AND,
                  {MakeNode(ctx, SYM_NOT, {MakeNode(ctx, SYM_RIGHT, {leaf(x), leaf(name)})}),
                   MakeNode(ctx, SYM_NOT, {MakeNode(ctx, SYM_FRONT, {leaf(x), leaf(name)})})})});
    FormulaNode* sentence = MakeNode(ctx, SYM_EXISTS, {MakeNode(ctx, x, {MakeNode(ctx, SYM_AND, {upTo, body})})});
    return Answer(ctx, step, sentence, &naming, false);
}

EvaluationGame::EvaluationGame(EvalContext& ctx) : ctx_(&ctx), asking_(std::make_shared<GameAsking>()) { Reset(); }

void EvaluationGame::Reset()
{
    started_ = false;
    over_ = false;
    winner_ = GAME_STUDENT;
    studentClaimsTrue_ = false;
    sentenceTrue_ = false;
    position_ = Position{nullptr, NO_ASSIGNMENT, GAME_STUDENT, -1};
    choice_ = GAME_CHOICE_NONE;
    mover_ = GAME_STUDENT;
    options_.clear();
    history_.clear();
    endReason_.clear();
    snapshots_.clear();
    trees_.clear();
}

int EvaluationGame::StartLine(const char* line, int studentClaimsTrue)
{
    Reset();
    TokenList list;
    int count = Lex(*ctx_, line, &list);
    if (count == 0) {
        Report(*ctx_, 0, "%s", TEXTS[TEXT_EMPTY_LINE]);
        return GAME_REPORTED;
    }
    if (count < 0 || !BindConstants(*ctx_, list.tokens, count))
        return GAME_REPORTED;
    FormulaNode* tree = Parse(*ctx_, list.tokens, count);
    if (tree == nullptr)
        return GAME_NOT_WELL_FORMED;
    int result = StartTree(tree, studentClaimsTrue);
    FreeTree(tree);
    return result;
}

int EvaluationGame::StartTree(const FormulaNode* sentence, int studentClaimsTrue)
{
    Reset();
    if (sentence == nullptr || FreeVariables(sentence) != 0)
        return GAME_NOT_SENTENCE;
    const FormulaNode* root = Hold(CopyTree(*ctx_, sentence));
    if (root == nullptr)
        return GAME_NOT_SENTENCE; // no room for the copy (reported)
    int value;
    {
        StepScope step(*ctx_, asking_.get());
        value = Ask(*ctx_, asking_.get(), root, ctx_->binding);
    }
    if (value == EVALUATION_STOPPED) {
        Reset();
        return GAME_STOPPED;
    }
    started_ = true;
    studentClaimsTrue_ = studentClaimsTrue != 0;
    sentenceTrue_ = value == 1;
    position_ = Position{root, NO_ASSIGNMENT, studentClaimsTrue_ ? GAME_STUDENT : GAME_QUILLO, sentenceTrue_ ? 1 : 0};
    AddStep(GAME_STEP_CLAIM, GAME_STUDENT,
            Fill(TEXTS[TEXT_CLAIM], {TermWord(CurrentFormula()), ValueWord(studentClaimsTrue_),
                                     ValueWord(!studentClaimsTrue_)}));
    Advance();
    return GAME_STARTED;
}

void EvaluationGame::Stop() { Reset(); }

void EvaluationGame::AddStep(GameStepKind kind, GameSide side, const std::string& text)
{
    history_.push_back(GameStep{kind, side, text});
}

// Takes the negations and rewritings at the current formula, then offers
// the choice it comes to or ends the game.
void EvaluationGame::Advance()
{
    for (;;) {
        const MoveRule* rule = RuleFor(position_.node);
        if (rule == nullptr) {
            EndAtAtom();
            return;
        }
        switch (rule->move) {
        case MOVE_TURN_OVER: {
            position_.trueSide = OtherSide(position_.trueSide);
            position_.node = position_.node->firstChild;
            if (position_.value >= 0)
                position_.value = 1 - position_.value;
            bool studentTrue = position_.trueSide == GAME_STUDENT;
            AddStep(GAME_STEP_NEGATION, GAME_STUDENT,
                    Fill(TEXTS[rule->text], {TermWord(CurrentFormula()), ValueWord(studentTrue), ValueWord(!studentTrue)}));
            break;
        }
        case MOVE_REWRITE: {
            const FormulaNode* rewritten = Hold(RewrittenForm(*ctx_, position_.node));
            if (rewritten == nullptr) { // no room (reported): the game cannot go on
                Reset();
                return;
            }
            std::string before = CurrentFormula();
            position_.node = rewritten;
            AddStep(GAME_STEP_REWRITE, GAME_STUDENT,
                    Fill(TEXTS[rule->text], {TermWord(before), TermWord(CurrentFormula())}));
            break;
        }
        case MOVE_CHOOSE_PART:
        case MOVE_CHOOSE_OBJECT: {
            SetUpChoice();
            if (options_.empty())
                EndWithoutObjects();
            else
                AddTurnStep();
            return;
        }
        }
    }
}

// choice_, mover_ and options_ for the choice at the current formula.
void EvaluationGame::SetUpChoice()
{
    const MoveRule* rule = RuleFor(position_.node);
    mover_ = rule->trueSideChooses ? position_.trueSide : OtherSide(position_.trueSide);
    options_.clear();
    if (rule->move == MOVE_CHOOSE_PART) {
        choice_ = GAME_CHOICE_PART;
        for (const FormulaNode* part = position_.node->firstChild; part != nullptr; part = part->nextSibling)
            options_.push_back(GameOption{NO_CELL, PrintFormula(ctx_->world, part, &position_.assignment)});
        return;
    }
    choice_ = GAME_CHOICE_OBJECT;
    const OccupiedCellList& occupied = ctx_->occupied;
    for (int i = 0; i < occupied.count; i++)
        options_.push_back(GameOption{occupied.cells[i], ObjectName(ctx_->world, occupied.cells[i])});
}

// The step that says who chooses what, and why that side.
void EvaluationGame::AddTurnStep()
{
    const MoveRule* rule = RuleFor(position_.node);
    Word formula = TermWord(CurrentFormula());
    if (choice_ == GAME_CHOICE_PART) {
        AddStep(GAME_STEP_TURN, mover_, Fill(TEXTS[rule->text], {formula, SideWord(mover_)}));
        return;
    }
    // The body as it stands under the quantifier: its own variable not put in.
    const FormulaNode* bound = position_.node->firstChild;
    std::string body = PrintWithBound(ctx_->world, bound->firstChild, &position_.assignment, VariableBit(bound->symbol));
    AddStep(GAME_STEP_TURN, mover_,
            Fill(TEXTS[rule->text],
                 {formula, SideWord(mover_), TermWord(body), TermWord(SymbolTable[bound->symbol].text)}));
}

void EvaluationGame::Finish(GameSide winner)
{
    over_ = true;
    winner_ = winner;
    choice_ = GAME_CHOICE_NONE;
    options_.clear();
}

// An atom: whoever's claim about it holds wins.
void EvaluationGame::EndAtAtom()
{
    const FormulaNode* atom = position_.node;
    bool value = Holds(*ctx_, atom, position_.assignment);
    GameSide winner = value ? position_.trueSide : OtherSide(position_.trueSide);
    std::vector<std::string> names;
    for (const FormulaNode* leaf = atom->firstChild; leaf != nullptr; leaf = leaf->nextSibling)
        names.push_back(ObjectName(ctx_->world, LeafValue(*ctx_, &position_.assignment, leaf)));
    Finish(winner);
    EndWith(Fill(TEXTS[TEXT_END_AT_ATOM],
                 {Word{FactText(atom->symbol, names, value), FINAL_VOWEL}, TermWord(CurrentFormula()), ValueWord(value)}),
            value);
}

// A quantifier over an empty board: the side that had to choose loses.
void EvaluationGame::EndWithoutObjects()
{
    GameSide mover = mover_;
    GameSide winner = OtherSide(mover);
    bool value = winner == position_.trueSide;
    Word variable = TermWord(SymbolTable[position_.node->firstChild->symbol].text);
    Finish(winner);
    EndWith(Fill(TEXTS[TEXT_END_WITHOUT_OBJECTS], {SideWord(mover), variable, TermWord(CurrentFormula()), ValueWord(value)}),
            value);
}

// The END step: why the game ended, then who won with which claim. The reason
// alone is kept for EndReason.
void EvaluationGame::EndWith(const std::string& reason, bool value)
{
    endReason_ = reason;
    AddStep(GAME_STEP_END, winner_, reason + " " + Fill(TEXTS[TEXT_WON], {ValueWord(value), SideWord(winner_)}));
}

bool EvaluationGame::Started() const { return started_; }
bool EvaluationGame::Over() const { return started_ && over_; }
GameSide EvaluationGame::Winner() const { return winner_; }
GameSide EvaluationGame::ToMove() const { return mover_; }
bool EvaluationGame::StudentToMove() const { return started_ && !over_ && mover_ == GAME_STUDENT; }
GameChoiceKind EvaluationGame::Choice() const { return started_ ? choice_ : GAME_CHOICE_NONE; }

int EvaluationGame::ChoiceVariable() const
{
    if (Choice() != GAME_CHOICE_OBJECT)
        return -1;
    return position_.node->firstChild->symbol;
}

const std::vector<GameOption>& EvaluationGame::Options() const { return options_; }

int EvaluationGame::OptionForCell(CellIndex cell) const
{
    if (Choice() != GAME_CHOICE_OBJECT)
        return -1;
    for (size_t i = 0; i < options_.size(); i++)
        if (options_[i].cell == cell)
            return (int)i;
    return -1;
}

std::string EvaluationGame::CurrentFormula() const
{
    return started_ ? PrintFormula(ctx_->world, position_.node, &position_.assignment) : "";
}

GameSide EvaluationGame::TrueSide() const { return position_.trueSide; }

std::string EvaluationGame::Prompt() const
{
    if (!StudentToMove())
        return "";
    if (choice_ == GAME_CHOICE_PART)
        return Fill(TEXTS[TEXT_PROMPT_PART], {ValueWord(mover_ == position_.trueSide)});
    return Fill(TEXTS[TEXT_PROMPT_OBJECT], {TermWord(SymbolTable[ChoiceVariable()].text)});
}

bool EvaluationGame::StudentClaimsTrue() const { return studentClaimsTrue_; }
bool EvaluationGame::SentenceTrue() const { return sentenceTrue_; }
bool EvaluationGame::ClaimWinnable() const { return started_ && studentClaimsTrue_ == sentenceTrue_; }

std::string EvaluationGame::UnwinnableText() const
{
    if (!started_ || ClaimWinnable())
        return "";
    return Fill(TEXTS[TEXT_UNWINNABLE], {ValueWord(sentenceTrue_), ValueWord(studentClaimsTrue_)});
}

const std::vector<GameStep>& EvaluationGame::History() const { return history_; }

std::string EvaluationGame::EndReason() const { return Over() ? endReason_ : ""; }

std::vector<GameBinding> EvaluationGame::Bindings() const
{
    std::vector<GameBinding> bindings;
    if (!started_)
        return bindings;
    for (int v = SYM_X; v <= SYM_W; v++)
        if (position_.assignment.slot[v] != NO_CELL)
            bindings.push_back(GameBinding{v, position_.assignment.slot[v]});
    return bindings;
}

// The position that option leads to, before the steps that follow it.
EvaluationGame::Position EvaluationGame::AfterOption(int option) const
{
    Position next = position_;
    const FormulaNode* first = position_.node->firstChild;
    if (choice_ == GAME_CHOICE_PART) {
        next.node = option == 0 ? first : first->nextSibling;
    } else {
        next.assignment.slot[first->symbol] = options_[option].cell;
        next.node = first->firstChild;
    }
    return next;
}

int EvaluationGame::Choose(int option) { return ChooseKnowing(option, false); }

// Choose, told whether the option is known to win for the side to move.
int EvaluationGame::ChooseKnowing(int option, bool wins)
{
    if (!started_ || over_ || option < 0 || option >= (int)options_.size())
        return 0;
    // A winning option keeps the position's value, and so does every option
    // of a side that cannot win; any other choice leaves it unknown.
    int value = position_.value;
    bool moverCanWin = value >= 0 && (value == 1) == (mover_ == position_.trueSide);
    int nextValue = value >= 0 && (wins || !moverCanWin) ? value : -1;
    snapshots_.push_back(Snapshot{position_, history_.size(), mover_});
    GameSide mover = mover_;
    Word chooser = SideWord(mover);
    Word claim = ValueWord(mover == position_.trueSide); // the chooser's claim about what it chooses
    GameChoiceKind kind = choice_;
    Word variable = TermWord(kind == GAME_CHOICE_OBJECT ? SymbolTable[ChoiceVariable()].text : "");
    Word object = TermWord(options_[option].text);
    position_ = AfterOption(option);
    position_.value = nextValue;
    Word chosen = TermWord(CurrentFormula());
    if (kind == GAME_CHOICE_PART)
        AddStep(GAME_STEP_CHOICE, mover, Fill(TEXTS[TEXT_CHOSE_PART], {chooser, chosen, claim}));
    else
        AddStep(GAME_STEP_CHOICE, mover, Fill(TEXTS[TEXT_CHOSE_OBJECT], {chooser, variable, object, chosen, claim}));
    Advance();
    return 1;
}

int EvaluationGame::ChooseCell(CellIndex cell)
{
    int option = OptionForCell(cell);
    return option < 0 ? 0 : Choose(option);
}

int EvaluationGame::OptionWins(int option) const
{
    if (!started_ || over_ || option < 0 || option >= (int)options_.size())
        return 0;
    Position next = AfterOption(option);
    StepScope step(*ctx_, asking_.get());
    int value = FastValue(*ctx_, asking_.get(), next.node, next.assignment);
    if (value == EVALUATION_STOPPED)
        return GAME_STOPPED;
    if (value == NO_NAME_LEFT)
        return ReferenceOptionWins(option);
    return (value == 1) == (mover_ == next.trueSide);
}

int EvaluationGame::ReferenceOptionWins(int option) const
{
    if (!started_ || over_ || option < 0 || option >= (int)options_.size())
        return 0;
    Position next = AfterOption(option);
    return Holds(*ctx_, next.node, next.assignment) == (mover_ == next.trueSide);
}

int EvaluationGame::StrategyOption() const
{
    int wins = 0;
    return StrategyChoice(&wins);
}

// The strategy's option, and in *wins whether it is known to win.
int EvaluationGame::StrategyChoice(int* wins) const
{
    *wins = 0;
    if (!started_ || over_)
        return -1;
    bool wanted = mover_ == position_.trueSide;
    int known = position_.value;
    if (known >= 0 && (known == 1) != wanted)
        return 0; // no option wins: the first, without a question
    StepScope step(*ctx_, asking_.get());
    if (choice_ == GAME_CHOICE_PART) {
        // Two questions at most, each of a part: cheaper than the formula;
        // one when some part is known to win.
        for (int i = 0; i < (int)options_.size(); i++) {
            int value = known >= 0 && i == (int)options_.size() - 1 ? 1 : OptionWins(i);
            if (value == GAME_STOPPED)
                return GAME_STOPPED;
            if (value != 0) {
                *wins = 1;
                return i;
            }
        }
        return 0;
    }
    // An object: whether any wins (known, or asked), then the first that
    // does by halving the options, each question one sentence over all the
    // objects at once.
    int low = 0, high = (int)options_.size() - 1; // some option in low..high wins
    int any = known >= 0 ? 1 : SomeObjectUpTo(*ctx_, asking_.get(), position_.node, position_.assignment, options_[high].cell,
                                                    wanted);
    while (any == 1 && low < high) {
        int middle = (low + high) / 2;
        int value = SomeObjectUpTo(*ctx_, asking_.get(), position_.node, position_.assignment,
                                   options_[middle].cell, wanted);
        if (value != 0 && value != 1) {
            any = value;
            break;
        }
        if (value == 1)
            high = middle;
        else
            low = middle + 1;
    }
    if (any == EVALUATION_STOPPED)
        return GAME_STOPPED;
    if (any == NO_NAME_LEFT) {
        // No name left for an object: every option asked of SemVal, in turn.
        for (int i = 0; i < (int)options_.size(); i++)
            if (ReferenceOptionWins(i)) {
                *wins = 1;
                return i;
            }
        return 0;
    }
    *wins = any == 1;
    return any == 1 ? low : 0;
}

int EvaluationGame::PlayStrategy()
{
    int wins = 0;
    int option = StrategyChoice(&wins);
    if (option == GAME_STOPPED)
        return GAME_STOPPED;
    return ChooseKnowing(option, wins != 0);
}

int EvaluationGame::QuilloMove()
{
    if (!started_ || over_ || mover_ != GAME_QUILLO)
        return 0;
    return PlayStrategy();
}

bool EvaluationGame::CanTakeBack() const
{
    for (const Snapshot& s : snapshots_)
        if (s.mover == GAME_STUDENT)
            return true;
    return false;
}

int EvaluationGame::TakeBack()
{
    for (size_t i = snapshots_.size(); i > 0; i--) {
        const Snapshot s = snapshots_[i - 1];
        if (s.mover != GAME_STUDENT)
            continue;
        position_ = s.position;
        history_.resize(s.historyLength);
        snapshots_.resize(i - 1);
        over_ = false;
        SetUpChoice();
        return 1;
    }
    return 0;
}
