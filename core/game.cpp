// The evaluation game (see game.h). Not yet played: every game refuses to
// start.
#include "core/game.h"

EvaluationGame::EvaluationGame() { Reset(); }

void EvaluationGame::Reset()
{
    started_ = false;
    over_ = false;
    winner_ = GAME_STUDENT;
    studentClaimsTrue_ = false;
    sentenceTrue_ = false;
    position_ = Position{nullptr, {}, GAME_STUDENT};
    choice_ = GAME_CHOICE_NONE;
    mover_ = GAME_STUDENT;
    options_.clear();
    history_.clear();
    snapshots_.clear();
    trees_.clear();
}

int EvaluationGame::StartLine(const char*, int) { return GAME_NOT_WELL_FORMED; }
int EvaluationGame::StartTree(const FormulaNode*, int) { return GAME_NOT_SENTENCE; }
void EvaluationGame::Stop() { Reset(); }
bool EvaluationGame::Started() const { return started_; }
bool EvaluationGame::Over() const { return over_; }
GameSide EvaluationGame::Winner() const { return winner_; }
GameSide EvaluationGame::ToMove() const { return mover_; }
bool EvaluationGame::StudentToMove() const { return started_ && !over_ && mover_ == GAME_STUDENT; }
GameChoiceKind EvaluationGame::Choice() const { return choice_; }
int EvaluationGame::ChoiceVariable() const { return -1; }
const std::vector<GameOption>& EvaluationGame::Options() const { return options_; }
int EvaluationGame::OptionForCell(CellIndex) const { return -1; }
std::string EvaluationGame::CurrentFormula() const { return ""; }
GameSide EvaluationGame::TrueSide() const { return position_.trueSide; }
std::string EvaluationGame::Prompt() const { return ""; }
bool EvaluationGame::StudentClaimsTrue() const { return studentClaimsTrue_; }
bool EvaluationGame::SentenceTrue() const { return sentenceTrue_; }
bool EvaluationGame::ClaimWinnable() const { return studentClaimsTrue_ == sentenceTrue_; }
std::string EvaluationGame::UnwinnableText() const { return ""; }
const std::vector<GameStep>& EvaluationGame::History() const { return history_; }
std::vector<GameBinding> EvaluationGame::Bindings() const { return {}; }
int EvaluationGame::Choose(int) { return 0; }
int EvaluationGame::ChooseCell(CellIndex) { return 0; }
int EvaluationGame::StrategyOption() const { return -1; }
int EvaluationGame::OptionWins(int) const { return 0; }
int EvaluationGame::QuilloMove() { return 0; }
bool EvaluationGame::CanTakeBack() const { return false; }
int EvaluationGame::TakeBack() { return 0; }

std::string PrintFormula(const FormulaNode*, const VariableAssignment*) { return ""; }
std::string ObjectName(CellIndex) { return ""; }
const char* SideName(GameSide side) { return side == GAME_STUDENT ? "\xC7\xD0\xBB\xFD" /* 학생 */ : "Quillo"; }
