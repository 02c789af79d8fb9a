// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator's search over object sets: a planned block of
// quantifiers of one kind evaluated by choosing objects for its variables,
// the most constrained first, pruned by the masks of the objects already
// chosen, objects alike under every atom tried once, a long search shared
// out among threads. Planning the blocks is in fast_eval_plan.cpp.
#include "core/fast_eval_internal.h"

#include <memory>

namespace fasteval {

// ---------------------------------------------------------------------------
// The search over object sets
// ---------------------------------------------------------------------------

constexpr unsigned COMPARING_OFF = ~0u;               // compared[]: no longer at this depth

// One thread's search: its own objects for the variables, and what it
// counts. The block and the world are only read while threads search.
struct SearchState {
    const FastSearch* search;
    CellIndex value[MAX_FAST_VARIABLES];
    unsigned long long steps;     // nodes tried
    unsigned long long budget;    // give up after this many (0: never)
    int alone;                    // on the evaluation's own thread: ticks and polls
    int gaveUp;                   // the budget ran out
    std::atomic<int>* over;       // shared: a thread found objects, or the watch said stop
    // By the number of variables with objects: the objects whose atoms were
    // compared and those left out as alike; where too few are left out for
    // the comparing to pay, it stops there (see SearchFrom).
    unsigned compared[SEARCH_MOST];
    unsigned alike[SEARCH_MOST];
};

// A fresh state for a search of s, the outer variables' objects from value.
static void StartState(SearchState* state, const FastSearch* s, const CellIndex* value)
{
    state->search = s;
    std::copy(value, value + MAX_FAST_VARIABLES, state->value);
    state->steps = 0;
    state->budget = 0;
    state->alone = 0;
    state->gaveUp = 0;
    state->over = nullptr;
    std::fill(state->compared, state->compared + SEARCH_MOST, 0u);
    std::fill(state->alike, state->alike + SEARCH_MOST, 0u);
}

// The objects o for which the formula without quantifiers holds when
// variable `vector` denotes o and the others what value says.
static uint64_t FreeMask(const FastState& E, int index, int vector, const CellIndex* value)
{
    const FastNode& n = E.nodes[index];
    const int* operand = E.operands.data() + n.first;
    switch (n.op) {
    case OP_ATOM: {
        return AtomMaskIn(E, n, vector, value);
    }
    case OP_AND: {
        uint64_t m = ~0ull;
        for (int i = 0; i < n.count && m != 0; i++)
            m &= FreeMask(E, operand[i], vector, value);
        return m;
    }
    case OP_OR: {
        uint64_t m = 0;
        for (int i = 0; i < n.count && m != ~0ull; i++)
            m |= FreeMask(E, operand[i], vector, value);
        return m;
    }
    case OP_IFF: {
        uint64_t a = FreeMask(E, operand[0], vector, value);
        uint64_t b = FreeMask(E, operand[1], vector, value);
        return n.negated ? a ^ b : ~(a ^ b);
    }
    case OP_TRUE: {
        return ~0ull;
    }
    default: {
        return 0;
    }
    }
}

// The objects that variable i of the block may still denote, given those of
// the variables in `assigned`: the AND of the sets that each constraint
// whose other variables are all assigned allows (holding under ∃, failing
// under ∀).
static uint64_t Candidates(const FastState& E, const SearchState& state, uint32_t assigned, int i)
{
    const FastSearch& s = *state.search;
    uint64_t set = E.domain;
    const uint32_t wanted = 1u << i;
    for (size_t k = 0; k < s.constraints.size() && set != 0; k++)
        if ((s.uses[k] & ~assigned) == wanted) {
            uint64_t m = FreeMask(E, s.constraints[k], s.variables[i], state.value);
            set &= s.exists ? m : ~m;
        }
    return set;
}

// Whether variable i, once it has an object, narrows no other variable: no
// constraint without quantifiers mentions it and another unassigned one.
static int NarrowsNothing(const FastSearch& s, uint32_t assigned, int i)
{
    const uint32_t bit = 1u << i;
    for (size_t k = 0; k < s.constraints.size(); k++)
        if ((s.uses[k] & bit) && (s.uses[k] & ~assigned & ~bit) != 0)
            return 0;
    return 1;
}

// The unassigned variable with the fewest candidates (the most constrained;
// see below), and its candidates; -1 when none is left.
// In a search with checks, the variables that narrow nothing come last: a
// check is then asked for all the objects of such a variable at once.
static int MostConstrained(const FastState& E, const SearchState& state, uint32_t assigned, uint64_t* candidates)
{
    const FastSearch& s = *state.search;
    uint32_t later = 0;
    if (!s.checks.empty()) {
        for (int i = 0; i < s.variableCount; i++)
            if (!((assigned >> i) & 1) && NarrowsNothing(s, assigned, i))
                later |= 1u << i;
        const uint32_t all = s.variableCount == 32 ? ~0u : (1u << s.variableCount) - 1;
        if ((later | assigned) == all)
            later = 0;
    }
    // The fewest candidates; among counts within an eighth of each other
    // (all of them at the start), the most narrowing constraints, which leave
    // the variables after it few objects.
    int best = -1, fewest = GRID_CELLS + 1;
    for (int i = 0; i < state.search->variableCount && fewest > 0; i++) {
        if (((assigned | later) >> i) & 1)
            continue;
        uint64_t set = Candidates(E, state, assigned, i);
        int count = __builtin_popcountll(set);
        int better;
        if (best < 0 || 8 * count < 7 * fewest)
            better = 1;
        else if (8 * fewest < 7 * count)
            better = 0;
        else
            better = s.narrowing[i] != s.narrowing[best] ? s.narrowing[i] > s.narrowing[best] : count < fewest;
        if (better) {
            best = i;
            fewest = count;
            *candidates = set;
        }
    }
    return best;
}

// Whether every check of no variable of the block holds (∃) or fails (∀)
// under the outer objects.
static int OuterChecksPass(FastState& E, const SearchState& state)
{
    const FastSearch& s = *state.search;
    for (size_t k = 0; k < s.checks.size(); k++)
        if (s.checkUses[k] == 0 && (Truth(E, s.checks[k]) != s.exists || E.stopped))
            return 0;
    return 1;
}

// The candidates of variable i narrowed by the checks of which it is the
// last variable without an object: each evaluated as a set over i, with
// E.value holding the objects of the block chosen so far. A check is an
// ordinary formula, evaluated with the state of the thread that searches: in
// a search shared out, each thread's copy of the evaluation's (see
// MakeHelperState).
static uint64_t CheckedCandidates(FastState& E, const SearchState& state, uint32_t assigned, int i, uint64_t set)
{
    const FastSearch& s = *state.search;
    for (size_t k = 0; k < s.checks.size() && set != 0; k++) {
        if ((s.checkUses[k] & ~assigned) != (1u << i))
            continue;
        // Again for each check: one that binds a copy of a block variable
        // of its own leaves another object there.
        for (int j = 0; j < s.variableCount; j++)
            if ((assigned >> j) & 1)
                E.value[s.variables[j]] = state.value[s.variables[j]];
        uint64_t m = Evaluate(E, s.checkSets[k * SEARCH_MOST + i], set, MODE_EXACT);
        if (E.stopped)
            return 0;
        set &= s.exists ? m : ~m;
    }
    return set;
}

// Objects of one variable whose subtrees of the search were gone through at
// one node and found nothing, with the hash of what each gives its atoms.
struct TriedObjects {
    uint64_t hash[GRID_CELLS];
    CellIndex object[GRID_CELLS];
    int count;
};

// Whether the objects of variable i can be told apart at this node by what
// they give each of its atoms alone: so when every atom of i has at most one
// other term still open (a variable of the block without an object, or one
// that a check binds). An atom with two (가운데 of three variables) relates
// i to pairs of objects, which one set cannot say.
// Whether term t of an atom of variable i is still open: a variable of the
// block other than i without an object, or one that a check binds.
static inline int OpenTerm(const SearchAtom& atom, int t, uint32_t assigned, int i)
{
    return atom.role[t] == ROLE_INNER ||
           (atom.role[t] == ROLE_BLOCK && atom.block[t] != i && !((assigned >> atom.block[t]) & 1));
}

static int Comparable(const FastState& E, const FastSearch& s, uint32_t assigned, int i)
{
    for (int k = s.atomFirst[i]; k < s.atomFirst[i + 1]; k++) {
        const SearchAtom& atom = s.atoms[k];
        int open = NO_VECTOR;
        for (int t = 0; t < 3; t++) {
            const int term = E.nodes[atom.node].terms[t];
            if (!OpenTerm(atom, t, assigned, i) || term == open)
                continue;
            if (open != NO_VECTOR)
                return 0;
            open = term;
        }
    }
    return 1;
}

// What the k-th atom of variable i says when i denotes object o: the set of
// objects of its one open term for which it holds, or all or none when it
// has none. Only objects count: the cells without one are left out.
static uint64_t AtomPart(const FastState& E, SearchState* state, uint32_t assigned, int i, int k, CellIndex o)
{
    const FastSearch& s = *state->search;
    const SearchAtom& atom = s.atoms[k];
    const FastNode& node = E.nodes[atom.node];
    int open = NO_VECTOR;
    for (int t = 0; t < 3; t++)
        if (OpenTerm(atom, t, assigned, i))
            open = node.terms[t];
    const int variable = s.variables[i];
    const CellIndex kept = state->value[variable];
    state->value[variable] = o;
    uint64_t mask = AtomMaskIn(E, node, open, state->value);
    state->value[variable] = kept;
    return open == NO_VECTOR ? mask : mask & E.domain;
}

static uint64_t PartsHash(const FastState& E, SearchState* state, uint32_t assigned, int i, CellIndex o)
{
    const FastSearch& s = *state->search;
    uint64_t hash = 0;
    for (int k = s.atomFirst[i]; k < s.atomFirst[i + 1]; k++)
        hash = (hash ^ AtomPart(E, state, assigned, i, k, o)) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

// 1 when object o of variable i gives every atom of i what an object tried
// before gave it: every formula of the block then has the same value for o
// as for that object, whatever the other variables denote, and o's subtree
// would find nothing either. *hash is set for Remember.
static int AlikeTried(const FastState& E, SearchState* state, uint32_t assigned, int i, CellIndex o,
                      const TriedObjects& tried, uint64_t* hash)
{
    const FastSearch& s = *state->search;
    *hash = PartsHash(E, state, assigned, i, o);
    for (int t = 0; t < tried.count; t++) {
        if (tried.hash[t] != *hash)
            continue;
        int same = 1;
        for (int k = s.atomFirst[i]; k < s.atomFirst[i + 1] && same; k++)
            same = AtomPart(E, state, assigned, i, k, o) == AtomPart(E, state, assigned, i, k, tried.object[t]);
        if (same)
            return 1;
    }
    return 0;
}

static void Remember(TriedObjects* tried, CellIndex o, uint64_t hash)
{
    tried->hash[tried->count] = hash;
    tried->object[tried->count] = o;
    tried->count++;
}

// 1 when objects for the unassigned variables make every constraint hold
// (∃) or fail (∀), given those of `assigned`; 0 when none do, or when the
// search is over elsewhere or its budget ran out (see the state). depth:
// the number of variables in `assigned`.
static int SearchFrom(FastState& E, SearchState* state, uint32_t assigned, int depth)
{
    if (state->alone ? Tick(E) : state->over->load(std::memory_order_relaxed) != 0)
        return 0;
    if (state->budget != 0 && state->steps >= state->budget) {
        state->gaveUp = 1;
        return 0;
    }
    state->steps++;
    uint64_t candidates = 0;
    int i = MostConstrained(E, *state, assigned, &candidates);
    if (i < 0)
        return 1; // every variable has an object, and every constraint had its say
    if (!state->search->checks.empty()) {
        candidates = CheckedCandidates(E, *state, assigned, i, candidates);
        if (E.stopped)
            return 0;
    }
    const FastSearch& s = *state->search;
    const int variable = s.variables[i];
    // Objects alike for every atom of i lead to the same subtree: one of them
    // is tried (not worth it where the subtrees are small: the last
    // variables below, or a depth where few objects turn out alike).
    if (!s.atomsReady && state->alone && state->steps >= E.knobs.compareAfter && E.knobs.compareAfter != COMPARE_NEVER)
        CollectSearchAtoms(E, &s); // on this thread only: the threads start after it
    const int compare = s.atomsReady && s.variableCount - depth - 1 >= COMPARE_LEFT &&
                        (candidates & (candidates - 1)) != 0 && state->compared[depth] != COMPARING_OFF &&
                        Comparable(E, s, assigned, i);
    TriedObjects tried;
    tried.count = 0;
    for (; candidates != 0; candidates &= candidates - 1) {
        const CellIndex o = (CellIndex)__builtin_ctzll(candidates);
        uint64_t hash = 0;
        if (compare && AlikeTried(E, state, assigned, i, o, tried, &hash)) {
            state->alike[depth]++;
            continue;
        }
        state->value[variable] = o;
        if (SearchFrom(E, state, assigned | (1u << i), depth + 1))
            return 1;
        if (state->gaveUp || (state->alone ? E.stopped : state->over->load(std::memory_order_relaxed)) != 0)
            return 0;
        if (compare) {
            Remember(&tried, o, hash);
            // Fewer objects alike than tried here: compare no more at this depth.
            if (state->compared[depth] != COMPARING_OFF && ++state->compared[depth] >= COMPARE_TRIAL &&
                state->alike[depth] < state->compared[depth])
                state->compared[depth] = COMPARING_OFF;
        }
    }
    return 0;
}

// The threads of a search shared out: each takes the next object of the
// first variable and searches below it, until one finds or all are taken.
struct SharedSearch {
    const FastSearch* search;
    int first;                    // the block's first variable chosen
    CellIndex objects[GRID_CELLS];
    int count;
    std::atomic<int> next;        // the next object to take
    std::atomic<int> over;        // found, or stopped by the watch
    std::atomic<int> found;
    std::atomic<unsigned long long> steps;
    std::atomic<unsigned long long> searches; // blocks searched inside the checks
    std::mutex lock;
    std::condition_variable ended;
    int running;                  // threads not yet finished, under lock
};

// One thread's part: its own SearchState, and E the state it reads. For a
// search without checks E is the evaluation's, only read (a search away from
// the evaluation's thread neither ticks nor polls), and the evaluation's
// thread leaves it as it is until every thread has ended, but for the
// watch's fields. For a search with checks E is the thread's own copy (see
// MakeHelperState), which the checks write.
static void SearchThread(FastState& E, SharedSearch* shared, const CellIndex* outer)
{
    SearchState state;
    StartState(&state, shared->search, outer);
    state.over = &shared->over;
    for (;;) {
        int k = shared->next.fetch_add(1);
        if (k >= shared->count || shared->over.load() != 0)
            break;
        state.value[shared->search->variables[shared->first]] = shared->objects[k];
        if (SearchFrom(E, &state, 1u << shared->first, 1)) {
            shared->found.store(1);
            shared->over.store(1);
        }
    }
    shared->steps.fetch_add(state.steps);
    if (E.helper) { // the checks' own work, and the searches inside them
        shared->steps.fetch_add(E.counters.steps);
        shared->searches.fetch_add(E.counters.searches);
    }
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->running--;
    shared->ended.notify_all();
}

// A copy of the evaluation's state E for one thread of a search with
// checks, made on the evaluation's thread before any thread starts: the
// rewritten formula, its plan and the world as E has them, the objects of
// the outer variables, the derived sets known; memos of its own, each
// cleared when the thread first asks it (most are never asked: copying the
// evaluation's words would cost more than what they know saves); its own
// counters from 0 and no tentative attempt under way. Its watch is `over`
// (the evaluation's thread asks the context's and sets it, as a thread
// that finds does), polled as the context's would be, with a clock of its
// own: the context's need not be safe to read from several threads.
static void MakeHelperState(FastState& E, FastState* H, const std::atomic<int>* over)
{
    typedef decltype(E.words) Words;
    struct Aside { // E's words, put back however the copy ends
        Words& words;
        Words kept;
        ~Aside() { words.swap(kept); }
    } aside{E.words, Words()};
    aside.kept.swap(E.words);
    *H = E;
    H->words.resize(E.wordsUsed); // unset: each memo is cleared when first asked
    for (FastMemo& memo : H->memos)
        memo.cleared = 0;
    H->counters = FastEvalCounters{};
    H->watch.poll = [over](int) { return over->load(std::memory_order_relaxed); };
    H->watch.done = nullptr;
    H->clock = [] { return 0.0; };
    H->polled = 0;
    H->stopped = 0;
    H->abortAt = 0;
    H->aborted = 0;
    H->helper = 1;
}

// How many threads share a search out.
static int SearchThreads(FastState& E)
{
    int threads = E.knobs.threads > 0 ? E.knobs.threads : (int)std::thread::hardware_concurrency();
    return std::clamp(threads, 1, SEARCH_MOST_THREADS);
}

// The truth value of the block of E.searches[index] under the objects that
// E.value gives the variables outside it. Tried first on this thread for
// knobs.searchAlone nodes (most searches end there); a longer one starts again
// with the candidates of the most constrained variable shared out among
// the threads, while this thread asks the watch every SEARCH_WAIT_MS. Which
// thread finds does not matter: the value is whether any does.
[[gnu::noinline]] int SearchTruth(FastState& E, int index)
{
    const FastSearch& s = E.searches[index];
    for (int k : s.derived) {
        if (E.derivedKnown[k])
            continue;
        uint64_t set = Evaluate(E, E.derivedRoot[k], E.domain, MODE_EXACT);
        if (E.stopped)
            return 0;
        E.derived[k] = set;
        E.derivedKnown[k] = 1;
    }
    if (s.relaxed != NO_SEARCH) {
        // Without its checks a ∀ block is harder to satisfy (a ∃ block
        // easier): a relaxed block that holds (fails) decides. It has no
        // checks, so that its objects can be told apart by the constraints
        // alone and a long search is shared out.
        int relaxed = SearchTruth(E, s.relaxed);
        if (E.stopped)
            return 0;
        if (relaxed != s.exists)
            return relaxed;
    }
    E.counters.searches++;
    SearchState state;
    StartState(&state, &s, E.value);
    // A search is shared out once it has tried knobs.searchAlone nodes (one
    // with checks SEARCH_CHECKED_TIMES as many), but not from a thread's copy
    // (one level of threads is enough), nor one with checks inside a
    // tentative attempt, which this thread's steps bound (see BlockTruth).
    const int mayShare = !E.helper && (s.checks.empty() || E.abortAt == 0);
    const unsigned long long alone = std::max(E.knobs.searchAlone, 1ull);
    if (!mayShare)
        state.budget = 0;
    else if (s.checks.empty() || alone > ~0ull / SEARCH_CHECKED_TIMES)
        state.budget = alone;
    else
        state.budget = alone * SEARCH_CHECKED_TIMES;
    state.alone = 1;
    std::atomic<int> over(0);
    state.over = &over;
    // Constraints of no variable of the block: decided by the outer objects.
    for (size_t k = 0; k < s.constraints.size(); k++)
        if (s.uses[k] == 0 && (FreeMask(E, s.constraints[k], NO_VECTOR, state.value) != 0) != (s.exists != 0))
            return !s.exists;
    if (!s.checks.empty() && !OuterChecksPass(E, state))
        return E.stopped ? 0 : !s.exists;
    // The first variable's candidates one by one on this thread, while the
    // search stays short; the rest (from the one that ran out of budget) are
    // shared out.
    uint64_t candidates = 0;
    const int first = MostConstrained(E, state, 0, &candidates);
    if (first < 0) // never: a block has variables
        return s.exists;
    if (!s.checks.empty()) {
        candidates = CheckedCandidates(E, state, 0, first, candidates);
        if (E.stopped)
            return 0;
    }
    for (; candidates != 0; candidates &= candidates - 1) {
        state.value[s.variables[first]] = (CellIndex)__builtin_ctzll(candidates);
        if (SearchFrom(E, &state, 1u << first, 1))
            return s.exists;
        if (E.stopped)
            return 0;
        if (state.gaveUp)
            break;
    }
    if (candidates == 0)
        return !s.exists;
    // The search's record is this call's own, handed to the threads it
    // starts; a search inside a check runs on the copy of the thread that
    // asks it.
    if (!s.atomsReady && E.knobs.compareAfter != COMPARE_NEVER)
        CollectSearchAtoms(E, &s);
    SharedSearch shared;
    shared.search = &s;
    shared.first = first;
    shared.count = 0;
    for (; candidates != 0; candidates &= candidates - 1)
        shared.objects[shared.count++] = (CellIndex)__builtin_ctzll(candidates);
    const int k = 0;
    E.counters.sharedSearches++;
    shared.next.store(k);
    shared.over.store(0);
    shared.found.store(0);
    shared.steps.store(0);
    shared.searches.store(0);
    int threads = std::min(SearchThreads(E), shared.count - k);
    // With checks each thread evaluates them with its own copy of E.
    std::vector<std::unique_ptr<FastState>> helpers;
    if (!s.checks.empty()) {
        E.counters.sharedChecked++;
        for (int t = 0; t < threads; t++) {
            helpers.emplace_back(new FastState);
            MakeHelperState(E, helpers.back().get(), &shared.over);
        }
    }
    shared.running = threads;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        try {
            workers.emplace_back(SearchThread, std::ref(helpers.empty() ? E : *helpers[t]), &shared, E.value);
        } catch (const std::system_error&) { // no more threads to be had: those started do the work
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.running -= threads - t;
            break;
        }
    }
    if (workers.empty()) { // not even one: this thread searches, unwatched
        shared.running = 1;
        SearchThread(helpers.empty() ? E : *helpers[0], &shared, E.value);
    }
    {
        std::unique_lock<std::mutex> guard(shared.lock);
        while (!shared.ended.wait_for(guard, std::chrono::milliseconds(SEARCH_WAIT_MS),
                                      [&shared] { return shared.running <= 0; })) {
            if (E.watch.poll == nullptr || E.stopped)
                continue;
            guard.unlock();
            Poll(E);
            if (E.stopped)
                shared.over.store(1);
            guard.lock();
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    E.counters.steps += shared.steps.load();
    E.counters.searches += shared.searches.load();
    if (E.stopped)
        return 0;
    return shared.found.load() == s.exists;
}

} // namespace fasteval
