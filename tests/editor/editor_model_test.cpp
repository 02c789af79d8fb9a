// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the editor's text model without any window: each
// case starts from a document (its lines, the caret row and column), runs one
// operation or a short sequence, and expects the lines, the caret, the
// EditResult and the modified flag that follow. The current line is compared
// through CurrentLine, the others through their FormulaLines entries.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/symbols.h"
#include "support/cp949.h"
#include "panels/editor_model.h"

// Symbol texts, cp949.
#define NOT "\xA1\xAD"    /* ∼ */
#define AND "\xA1\xFC"    /* ∧ */
#define EQUAL "\xA3\xBD"  /* ＝ */
#define CIRCLE "\xBF\xF8" /* 원 */
#define SQUARE "\xBB\xE7\xB0\xA2\xC7\xFC" /* 사각형 */

typedef std::vector<std::string> Lines;

// Puts the model into the state of `lines` with the caret at (row, column).
static void SetDocument(const Lines& lines, int row, int column) {
    SetUpFormulaLines();
    ClearEditor();
    for (size_t i = 0; i < lines.size(); i++) ReplaceFormulaLine((int)i, lines[i].data(), (int)lines[i].size());
    FormulaLines.count = (int)lines.size();
    CaretRow = row;
    strcpy(CurrentLine, lines[row].c_str());
    CaretColumn = column;
    DocumentModified = 0;
}

// The document as the student sees it: the entries, with the live current line.
static Lines Document() {
    Lines lines;
    for (int i = 0; i < FormulaLines.count; i++) lines.push_back(i == CaretRow ? CurrentLine : FormulaLines.lines[i]);
    return lines;
}

static std::string Repeat(char c, int n) { return std::string((size_t)n, c); }

static Lines Numbered(int n) {
    Lines lines;
    for (int i = 0; i < n; i++) lines.push_back(std::to_string(i));
    return lines;
}

struct ModelCase {
    const char* name;
    Lines lines;
    int row, column;
    EditResult (*operation)();
    Lines expectLines;
    int expectRow, expectColumn;
    EditResult expectResult;
    int expectModified;
};

static const std::string LINE_510 = Repeat('a', 510);
static const std::string LINE_511 = Repeat('a', 511);

static const ModelCase MODEL_CASES[] = {
    // Typing and inserting
    {"equal_sign_types_full_width_equal", {""}, 0, 0, [] { return TypeChar('=', 0); },
     {EQUAL}, 0, 2, {EDIT_INSERTED, 0, 0}, 1},
    {"symbol_goes_in_at_the_caret", {"ab"}, 0, 1, [] { return TypeChar(CHAR_KEY_BASE + 1, 0); },
     {"a" AND "b"}, 0, 3, {EDIT_INSERTED, 1, 0}, 1},
    {"predicate_word_inserted_bare", {"(a)"}, 0, 0, [] { return TypeChar(CHAR_KEY_BASE + 10, 0); },
     {SQUARE "(a)"}, 0, 6, {EDIT_INSERTED, 0, 0}, 1},
    {"full_line_accepts_nothing", {LINE_511}, 0, 511, [] { return TypeChar('a', 0); },
     {LINE_511}, 0, 511, {EDIT_NOTHING, 0, 0}, 0},
    {"line_of_510_takes_one_byte", {LINE_510}, 0, 510, [] { return TypeChar('b', 0); },
     {LINE_510 + "b"}, 0, 511, {EDIT_INSERTED, 510, 0}, 1},
    {"line_of_510_refuses_a_symbol", {LINE_510}, 0, 0, [] { return TypeChar(CHAR_KEY_BASE + 0, 0); },
     {LINE_510}, 0, 0, {EDIT_NOTHING, 0, 0}, 0},
    {"caret_past_the_end_appends", {"ab", "abcdef"}, 1, 6,
     [] { MoveUp(); return TypeChar('x', 0); },
     {"abx", "abcdef"}, 0, 3, {EDIT_INSERTED, 2, 0}, 1},

    // Caret moves over two-byte characters
    {"left_skips_a_whole_symbol", {"a" NOT "b"}, 0, 3, MoveLeft, {"a" NOT "b"}, 0, 1, {EDIT_CARET, 0, 0}, 0},
    {"right_skips_a_whole_symbol", {"a" NOT "b"}, 0, 1, MoveRight, {"a" NOT "b"}, 0, 3, {EDIT_CARET, 0, 0}, 0},
    {"end_after_a_lone_symbol", {NOT}, 0, 0, MoveEnd, {NOT}, 0, 2, {EDIT_CARET, 0, 0}, 0},
    {"left_from_end_of_lone_symbol", {NOT}, 0, 2, MoveLeft, {NOT}, 0, 0, {EDIT_CARET, 0, 0}, 0},
    {"left_through_adjacent_symbols", {NOT AND CIRCLE}, 0, 6, [] { MoveLeft(); return MoveLeft(); },
     {NOT AND CIRCLE}, 0, 2, {EDIT_CARET, 0, 0}, 0},
    {"home", {"abc"}, 0, 2, MoveHome, {"abc"}, 0, 0, {EDIT_CARET, 0, 0}, 0},
    {"left_at_start_stays", {"abc"}, 0, 0, MoveLeft, {"abc"}, 0, 0, {EDIT_NOTHING, 0, 0}, 0},
    {"right_at_end_refused", {"a" NOT}, 0, 3, MoveRight, {"a" NOT}, 0, 3, {EDIT_NOTHING, 0, 0}, 0},

    // Up and Down keep the column
    {"up_onto_shorter_line_keeps_column", {"ab", "abcdef"}, 1, 6, MoveUp,
     {"ab", "abcdef"}, 0, 6, {EDIT_ROWS, 0, 1}, 0},
    {"up_onto_second_half_goes_before_it", {"a" NOT "b", "abcd"}, 1, 2, MoveUp,
     {"a" NOT "b", "abcd"}, 0, 1, {EDIT_ROWS, 0, 1}, 0},
    {"down_onto_second_half_goes_before_it", {"xy", CIRCLE CIRCLE}, 0, 1, MoveDown,
     {"xy", CIRCLE CIRCLE}, 1, 0, {EDIT_ROWS, 0, 1}, 0},
    {"down_stores_the_line_it_leaves", {"", "b"}, 0, 0, [] { TypeChar('a', 0); return MoveDown(); },
     {"a", "b"}, 1, 1, {EDIT_ROWS, 0, 1}, 1},
    {"up_on_first_line_refused", {"a", "b"}, 0, 1, MoveUp, {"a", "b"}, 0, 1, {EDIT_NOTHING, 0, 0}, 0},
    {"down_on_last_line_refused", {"a", "b"}, 1, 0, MoveDown, {"a", "b"}, 1, 0, {EDIT_NOTHING, 0, 0}, 0},

    // Deleting inside a line: never joins lines, never sets the modified flag
    {"delete_removes_whole_symbol", {"a" NOT "b"}, 0, 1, [] { return DeleteAtCaret(0); },
     {"ab"}, 0, 1, {EDIT_ROWS, 0, 0}, 0},
    {"delete_one_byte", {"abc", "d"}, 0, 1, [] { return DeleteAtCaret(0); },
     {"ac", "d"}, 0, 1, {EDIT_ROWS, 0, 0}, 0},
    {"delete_at_end_does_nothing", {"ab", "cd"}, 0, 2, [] { return DeleteAtCaret(0); },
     {"ab", "cd"}, 0, 2, {EDIT_NOTHING, 0, 0}, 0},
    {"delete_past_end_does_nothing", {"ab", "abcdef"}, 1, 6, [] { MoveUp(); return DeleteAtCaret(0); },
     {"ab", "abcdef"}, 0, 6, {EDIT_NOTHING, 0, 0}, 0},
    {"backspace_removes_symbol_before_caret", {"a" NOT "b"}, 0, 3, [] { return Backspace(0); },
     {"ab"}, 0, 1, {EDIT_ROWS, 0, 0}, 0},
    {"backspace_at_start_does_nothing", {"ab", "cd"}, 1, 0, [] { return Backspace(0); },
     {"ab", "cd"}, 1, 0, {EDIT_NOTHING, 0, 0}, 0},
    {"keyboard_del_key", {"xy"}, 0, 0, [] { return TypeChar(CHAR_KEY_DELETE, 0); },
     {"y"}, 0, 0, {EDIT_ROWS, 0, 0}, 0},
    {"keyboard_backspc_key", {"xy"}, 0, 2, [] { return TypeChar(CHAR_KEY_BACKSPACE, 0); },
     {"x"}, 0, 1, {EDIT_ROWS, 0, 0}, 0},
    {"backspace_character_8", {"xy"}, 0, 1, [] { return TypeChar(CHAR_BACKSPACE, 0); },
     {"y"}, 0, 0, {EDIT_ROWS, 0, 0}, 0},

    // Removing lines
    {"delete_on_empty_line_pulls_next_up", {"p", "", "qq"}, 1, 0, [] { return DeleteAtCaret(0); },
     {"p", "qq"}, 1, 2, {EDIT_ROWS_FROM, 1, 0}, 1},
    {"delete_on_empty_last_line", {"p", "qq", ""}, 2, 0, [] { return DeleteAtCaret(0); },
     {"p", "qq"}, 1, 2, {EDIT_ROWS_FROM, 1, 0}, 1},
    {"shift_delete_removes_any_line", {"ab", "cd"}, 0, 1, [] { return DeleteAtCaret(1); },
     {"cd"}, 0, 2, {EDIT_ROWS_FROM, 0, 0}, 1},
    {"shift_backspace_past_start_removes_line", {"ab", "cd"}, 1, 2, [] { return Backspace(1); },
     {"ab"}, 0, 2, {EDIT_ROWS_FROM, 0, 0}, 1},
    {"shift_backspace_at_start_of_text_does_nothing", {"ab", "cd"}, 1, 0, [] { return Backspace(1); },
     {"ab", "cd"}, 1, 0, {EDIT_NOTHING, 0, 0}, 0},
    {"shift_keyboard_del_removes_line", {"ab", "cd", "ef"}, 1, 0,
     [] { return TypeChar(CHAR_KEY_DELETE, 1); }, {"ab", "ef"}, 1, 2, {EDIT_ROWS_FROM, 1, 0}, 1},
    {"shift_keyboard_backspc_removes_line", {"ab", "cd", "ef"}, 1, 1,
     [] { return TypeChar(CHAR_KEY_BACKSPACE, 1); }, {"ab", "ef"}, 1, 2, {EDIT_ROWS_FROM, 1, 0}, 1},
    {"backspace_on_empty_line_removes_it", {"ab", ""}, 1, 0, [] { return Backspace(0); },
     {"ab"}, 0, 2, {EDIT_ROWS_FROM, 0, 0}, 1},
    {"removing_only_line_leaves_empty_line", {"xy"}, 0, 0, [] { return DeleteAtCaret(1); },
     {""}, 0, 0, {EDIT_ROWS_FROM, 0, 0}, 1},
    {"removing_only_empty_line", {""}, 0, 0, [] { return DeleteAtCaret(0); },
     {""}, 0, 0, {EDIT_ROWS_FROM, 0, 0}, 1},

    // Enter
    {"enter_at_column_0_inserts_above", {"ab", "cd"}, 1, 0, NewLine,
     {"ab", "", "cd"}, 1, 0, {EDIT_ROWS_FROM, 1, 0}, 1},
    {"enter_elsewhere_inserts_below", {"ab", "cd"}, 0, 1, NewLine,
     {"ab", "", "cd"}, 1, 0, {EDIT_ROWS_FROM, 0, 0}, 1},
    {"enter_stores_the_edited_line", {""}, 0, 0, [] { TypeChar('a', 0); return TypeChar(CHAR_KEY_ENTER, 0); },
     {"a", ""}, 1, 0, {EDIT_ROWS_FROM, 0, 0}, 1},
    {"enter_with_50_lines_refused", Numbered(50), 49, 1, NewLine, Numbered(50), 49, 1, {EDIT_NOTHING, 0, 0}, 0},

    // Clicks (row, text column)
    {"click_other_line", {"abc", "defgh"}, 0, 0, [] { return PlaceCaret(1, 2); },
     {"abc", "defgh"}, 1, 2, {EDIT_ROW_CHANGED, 0, 0}, 0},
    {"click_past_end_goes_to_end", {"abc", "de"}, 0, 0, [] { return PlaceCaret(1, 4); },
     {"abc", "de"}, 1, 2, {EDIT_ROW_CHANGED, 0, 0}, 0},
    {"click_on_second_half", {"a" NOT "b"}, 0, 0, [] { return PlaceCaret(0, 2); },
     {"a" NOT "b"}, 0, 1, {EDIT_CARET, 0, 0}, 0},
    {"click_on_caret_itself", {"abc"}, 0, 2, [] { return PlaceCaret(0, 2); },
     {"abc"}, 0, 2, {EDIT_NOTHING, 0, 0}, 0},
    {"click_below_last_line", {"abc", "d"}, 0, 1, [] { return PlaceCaret(2, 0); },
     {"abc", "d"}, 0, 1, {EDIT_NOTHING, 0, 0}, 0},
    {"click_stores_the_line_it_leaves", {"", "b"}, 0, 0, [] { TypeChar('a', 0); return PlaceCaret(1, 0); },
     {"a", "b"}, 1, 0, {EDIT_ROW_CHANGED, 0, 0}, 1},

    // Lines read from a file may hold a lone half: never read or remove past the terminator
    {"delete_lone_half_at_end", {"a\xB0"}, 0, 1, [] { return DeleteAtCaret(0); },
     {"a"}, 0, 1, {EDIT_ROWS, 0, 0}, 0},
    {"right_over_lone_half_stops_at_end", {"a\xB0"}, 0, 1, MoveRight,
     {"a\xB0"}, 0, 2, {EDIT_CARET, 0, 0}, 0},

    // Whole-document operations
    {"clear_leaves_one_empty_line", {"ab", "cd"}, 1, 1, ClearEditor, {""}, 0, 0, {EDIT_EVERYTHING, 0, 0}, 0},
};

// Cases show as their names in failure reports and test lists.
static void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class ModelTable : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelTable, GivesLinesCaretResultAndFlag) {
    const ModelCase& c = GetParam();
    SetDocument(c.lines, c.row, c.column);
    EditResult result = c.operation();
    EXPECT_EQ(Document(), c.expectLines);
    EXPECT_EQ(CaretRow, c.expectRow);
    EXPECT_EQ(CaretColumn, c.expectColumn);
    EXPECT_EQ(result.kind, c.expectResult.kind);
    if (result.kind == EDIT_ROWS || result.kind == EDIT_ROWS_FROM || result.kind == EDIT_INSERTED ||
        result.kind == EDIT_ROW_CHANGED) {
        EXPECT_EQ(result.first, c.expectResult.first);
    }
    if (result.kind == EDIT_ROWS) {
        EXPECT_EQ(result.last, c.expectResult.last);
    }
    EXPECT_EQ(DocumentModified, c.expectModified);
    // Entries at and above the count stay empty.
    for (int i = FormulaLines.count; i < MAX_FORMULA_LINES; i++) EXPECT_STREQ(FormulaLines.lines[i], "") << i;
}

INSTANTIATE_TEST_SUITE_P(Editor, ModelTable, testing::ValuesIn(MODEL_CASES),
                         [](const testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

// Every character outside the accepted set is ignored and changes nothing.
TEST(TypeChar, IgnoresEverythingOutsideTheAcceptedSet) {
    const int ignored[] = {'A', 'Z', 'f', 't', '!', '*', '.', '-', '_', 13, 9, 27, 0, 0x7F, 0xB0, 0xFF, 255, 290, 1000};
    for (int value : ignored) {
        SetDocument({"ab"}, 0, 1);
        EditResult result = TypeChar(value, 0);
        EXPECT_EQ(result.kind, EDIT_NOTHING) << value;
        EXPECT_EQ(Document(), Lines{"ab"}) << value;
        EXPECT_EQ(CaretColumn, 1) << value;
        EXPECT_EQ(DocumentModified, 0) << value;
    }
}

// Each accepted ASCII character inserts exactly its one byte.
TEST(TypeChar, InsertsEachAcceptedAsciiByte) {
    for (const char* c = "abcdeuvwxyz0123456789(), "; *c; c++) {
        SetDocument({""}, 0, 0);
        EXPECT_EQ(TypeChar(*c, 0).kind, EDIT_INSERTED) << *c;
        EXPECT_EQ(Document(), Lines{std::string(1, *c)}) << *c;
        EXPECT_EQ(CaretColumn, 1);
    }
}

// The symbol keyboard's values 256..286 insert their key text; the texts are
// exactly the language's symbols, key code by key code.
TEST(KeyText, InsertsTheSymbolTextsOfTheLanguage) {
    static const int KEY_SYMBOL[KEY_FIRST_COMMAND] = {
        /* ∼ ∧ ∨ → ↔ */ SYM_NOT, SYM_AND, SYM_OR, SYM_IMPLIES, SYM_IFF,
        /* ∀ ∃ */ SYM_FORALL, SYM_EXISTS,
        /* ＝ ≠ */ SYM_EQUAL, SYM_NOT_EQUAL,
        /* 원 사각형 삼각형 */ SYM_CIRCLE, SYM_SQUARE, SYM_TRIANGLE,
        /* 크다 중간 작다 더크다 더작다 */ SYM_LARGE, SYM_MEDIUM, SYM_SMALL, SYM_LARGER, SYM_SMALLER,
        /* 왼쪽 오른쪽 앞 뒤 가운데 */ SYM_LEFT, SYM_RIGHT, SYM_FRONT, SYM_BACK, SYM_BETWEEN,
        /* a b c */ SYM_A, SYM_B, SYM_C,
        /* ( ) , */ SYM_LPAREN, SYM_RPAREN, SYM_COMMA,
        /* x y z */ SYM_X, SYM_Y, SYM_Z,
    };
    for (int k = 0; k < KEY_FIRST_COMMAND; k++) {
        EXPECT_STREQ(KeyText[k], SymbolTable[KEY_SYMBOL[k]].text) << "key code " << k;
        SetDocument({""}, 0, 0);
        EXPECT_EQ(TypeChar(CHAR_KEY_BASE + k, 0).kind, EDIT_INSERTED);
        EXPECT_EQ(Document(), Lines{SymbolTable[KEY_SYMBOL[k]].text}) << "key code " << k;
        EXPECT_EQ(CaretColumn, (int)strlen(SymbolTable[KEY_SYMBOL[k]].text));
    }
    EXPECT_STREQ(KeyText[31], "Backspc");
    EXPECT_STREQ(KeyText[32], "Del");
    EXPECT_STREQ(KeyText[33], "Enter");
}

// The keyboard's labels, as its key table in panels/keyboard.cpp writes them
// beside each key's code, are the texts that code types: the rows are read
// from the source, each label against KeyText (and so the symbol table), so
// that a key drawn as 원 can never type another symbol.
TEST(KeyText, TheKeyboardsLabelsAreTheTextsItsKeysType) {
    std::ifstream in(QUILLO_SOURCE_DIR "/panels/keyboard.cpp");
    ASSERT_TRUE(in) << "panels/keyboard.cpp not found";
    std::stringstream source;
    source << in.rdbuf();
    const std::string text = source.str();
    const std::regex row(R"(\{\s*\d+,\s*\d+,\s*\d+,\s*\d+,\s*(\d+)\s*\},\s*/\*\s*(\S+)\s*\*/)");
    std::vector<int> seen(KEY_TEXT_COUNT, 0);
    int rows = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it) {
        int code = std::stoi((*it)[1].str());
        std::string label = (*it)[2].str();
        ASSERT_TRUE(code >= 0 && code < KEY_TEXT_COUNT) << label;
        EXPECT_EQ(Cp949(label), KeyText[code]) << "the key labelled " << label << " types code " << code << ", "
                                               << Utf8(KeyText[code]);
        seen[(size_t)code]++;
        rows++;
    }
    EXPECT_EQ(rows, KEY_TEXT_COUNT);
    for (int code = 0; code < KEY_TEXT_COUNT; code++)
        EXPECT_EQ(seen[(size_t)code], 1) << "key code " << code << " (" << Utf8(KeyText[code]) << ")";
}

// The run around a position, with the terminator counting as a half.
TEST(FindTwoByteRun, FindsTheRunAroundAPosition) {
    struct {
        const char* text;
        int position, start, end;
    } cases[] = {
        {"a" NOT "b", 0, 0, 0},  {"a" NOT "b", 1, 1, 2}, {"a" NOT "b", 2, 1, 2},
        {"a" NOT "b", 3, 3, 3},  {"a" NOT, 3, 1, 3},     {NOT AND, 3, 0, 3},
        {"ab", 5, 2, 2},         {"", 0, 0, 0},          {"a\tb", 1, 1, 1},
    };
    for (auto& c : cases) {
        int start = -1, end = -1;
        FindTwoByteRun(c.text, c.position, &start, &end);
        EXPECT_EQ(start, c.start) << c.position;
        EXPECT_EQ(end, c.end) << c.position;
    }
}

// Enter with 49 lines makes the 50th; the next is refused.
TEST(NewLine, StopsAtFiftyLines) {
    SetDocument(Numbered(49), 48, 1);
    EXPECT_EQ(NewLine().kind, EDIT_ROWS_FROM);
    EXPECT_EQ(FormulaLines.count, 50);
    EXPECT_EQ(CaretRow, 49);
    DocumentModified = 0;
    EXPECT_EQ(NewLine().kind, EDIT_NOTHING);
    EXPECT_EQ(FormulaLines.count, 50);
    EXPECT_EQ(DocumentModified, 0);
}

// Deleting inside a line leaves the flag as it was, also when it was set.
TEST(DocumentModified, InLineDeletionLeavesTheFlagSet) {
    SetDocument({"abc"}, 0, 1);
    DocumentModified = 1;
    DeleteAtCaret(0);
    Backspace(0);
    EXPECT_EQ(Document(), Lines{"c"});
    EXPECT_EQ(DocumentModified, 1);
}

// The store and load of MSG_SYNC_FORMULAS: the entry gets the live text; after
// a read, line 1 is current, also when the file had no formula lines.
TEST(SyncFormulas, StoreAndLoadFirstLine) {
    SetDocument({"ab", "cd"}, 1, 2);
    TypeChar('e', 0);
    EXPECT_STREQ(FormulaLines.lines[1], "cd");
    EXPECT_EQ(StoreCurrentLine(), 1);
    EXPECT_STREQ(FormulaLines.lines[1], "cde");

    LoadFirstLine();
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(CaretColumn, 0);
    EXPECT_STREQ(CurrentLine, "ab");

    SetDocument({"xy"}, 0, 2);
    ReplaceFormulaLine(0, "", 0);
    FormulaLines.count = 0; // what a read of a file without formula lines leaves
    LoadFirstLine();
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_STREQ(CurrentLine, "");
    EXPECT_EQ(CaretColumn, 0);
}

// When memory for the line being left runs out, the caret stays on it and its
// text stays live instead of being lost; Enter and clicks refuse the same way.
TEST(OutOfMemory, LeavingALineKeepsItsText) {
    SetDocument({"ab", "cd"}, 0, 2);
    TypeChar('x', 0);
    FormulaTextAllocator previous = SetFormulaTextAllocator([](size_t) -> void* { return nullptr; });
    EXPECT_EQ(MoveDown().kind, EDIT_NOTHING);
    EXPECT_EQ(PlaceCaret(1, 0).kind, EDIT_NOTHING);
    EXPECT_EQ(NewLine().kind, EDIT_NOTHING);
    SetFormulaTextAllocator(previous);
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(FormulaLines.count, 2);
    EXPECT_STREQ(CurrentLine, "abx");
    EXPECT_EQ(MoveDown().kind, EDIT_ROWS);
    EXPECT_STREQ(FormulaLines.lines[0], "abx");
}

// Paste in the model: where each line of the text goes, where the caret
// ends, what is left out at the limits, and that a two-byte character is
// never cut in half by them.
struct PasteModelCase {
    const char* name;
    Lines lines;
    int row, column;
    std::string text; // lines apart by '\n'
    Lines expectLines;
    int expectRow, expectColumn;
    int expectShortened, expectDropped, expectModified;
};

static const std::string FULL_LINE = Repeat('x', MAX_LINE_TEXT);

static const PasteModelCase PasteModelCases[] = {
    {"into the middle", {"ab", "cd"}, 0, 1, "x" AND "y", {"ax" AND "yb", "cd"}, 0, 5, 0, 0, 1},
    {"a caret past the end appends", {"ab"}, 0, 9, "x", {"abx"}, 0, 3, 0, 0, 1},
    {"lines go below, the rest of the line stays", {"ab", "cd"}, 0, 1, "x\ny\nz", {"axb", "y", "z", "cd"}, 2, 1, 0, 0, 1},
    {"empty pieces make empty lines", {"ab"}, 0, 0, "\n\n", {"ab", "", ""}, 2, 0, 0, 0, 1},
    {"a full line takes nothing more", {FULL_LINE}, 0, 3, "ab\ncd", {FULL_LINE, "cd"}, 1, 2, 1, 0, 1},
    {"two-byte characters stay whole at the limit", {Repeat('x', MAX_LINE_TEXT - 3)}, 0, MAX_LINE_TEXT - 3,
     CIRCLE CIRCLE CIRCLE, {Repeat('x', MAX_LINE_TEXT - 3) + CIRCLE}, 0, MAX_LINE_TEXT - 1, 1, 0, 1},
    {"fifty lines at most", Numbered(48), 47, 2, "a\nb\nc\nd", [] {
         Lines l = Numbered(48);
         l[47] = "47a";
         l.push_back("b");
         l.push_back("c");
         return l;
     }(), 49, 1, 0, 1, 1},
    {"nothing at all", {"ab"}, 0, 1, "", {"ab"}, 0, 1, 0, 0, 0},
};

TEST(PasteLines, PutsEachLineBelowTheOneBeforeWithinTheLimits) {
    for (const PasteModelCase& c : PasteModelCases) {
        SCOPED_TRACE(c.name);
        SetDocument(c.lines, c.row, c.column);
        int shortened = -1, dropped = -1;
        PasteLines(c.text.data(), (int)c.text.size(), &shortened, &dropped);
        EXPECT_EQ(Document(), c.expectLines);
        EXPECT_EQ(CaretRow, c.expectRow);
        EXPECT_EQ(CaretColumn, c.expectColumn);
        EXPECT_EQ(shortened, c.expectShortened);
        EXPECT_EQ(dropped, c.expectDropped);
        EXPECT_EQ(DocumentModified, c.expectModified);
        EXPECT_LE(strlen(CurrentLine), (size_t)MAX_LINE_TEXT);
    }
}
